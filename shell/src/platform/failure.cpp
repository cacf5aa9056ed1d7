#include "platform/failure.hpp"

#include <cstdio>
#include <cstdlib>

namespace brimhale::platform {
namespace {

thread_local std::string t_label = "<unnamed>";

// Paths in reports are given from the shell project's root ("src/lib.cpp").
std::string_view project_relative(std::string_view file) {
  auto at = file.rfind("/src/");
  return at == std::string_view::npos ? file : file.substr(at + 1);
}

}  // namespace

void set_thread_label(std::string label) {
  t_label = std::move(label);
}
std::string thread_label() {
  return t_label;
}

void report_failure(std::string_view message, std::source_location where) {
  auto file = project_relative(where.file_name());
  std::fprintf(stderr, "thread '%s' failed at %.*s:%u: %.*s\n", t_label.c_str(), static_cast<int>(file.size()),
               file.data(), static_cast<unsigned>(where.line()), static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

void fail_and_exit(std::string_view message, std::source_location where) {
  report_failure(message, where);
  // Other threads (the toolkit's, the command workers) may still run: leave
  // without running destructors under them.
  std::_Exit(kFailureExitStatus);
}

}  // namespace brimhale::platform
