#pragma once
// How the process reports a failure it cannot recover from: one report that
// names the thread, the source location and the message, then exit status
// 101. Event handlers run from C callbacks, where an exception must not
// escape, so they run through `guarded`.
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace brimhale::platform {

inline constexpr int kFailureExitStatus = 101;

// The name the failure report gives the calling thread ("main" for the
// thread that runs the event loop).
void set_thread_label(std::string label);
[[nodiscard]] std::string thread_label();

// "thread '<name>' failed at <file>:<line>: <message>" on standard error.
void report_failure(std::string_view message, std::source_location where = std::source_location::current());

[[noreturn]] void fail_and_exit(std::string_view message, std::source_location where = std::source_location::current());

template <class F>
void guarded(F&& handler, std::source_location where = std::source_location::current()) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    fail_and_exit(error.what(), where);
  } catch (...) {
    fail_and_exit("unknown exception", where);
  }
}

}  // namespace brimhale::platform
