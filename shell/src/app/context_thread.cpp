/*
 * Runs a piece of work on a new pthread with a chosen stack size and blocks the caller until it
 * ends. The thread names itself and catches every exception, recording the failure in a
 * ThreadState that lives on the caller's stack. That state stays valid because the caller joins
 * before reading it. A thread that cannot start, or work that throws, ends the process with the
 * failure exit status.
 */
#include "app/context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/failure.hpp"

namespace brimhale::app {
namespace {

struct ThreadState {
  const std::function<void()>* work;
  bool failed = false;
};

void* context_thread_main(void* data) {
  auto* state = static_cast<ThreadState*>(data);
  platform::set_thread_label(std::string(kContextThreadName));
  // The kernel keeps 15 characters of a thread's name; reports carry the
  // whole name.
  const std::string short_name(kContextThreadName.substr(0, 15));
  // On Linux the name buffer holds 16 bytes including the terminator, and a longer name makes the
  // call fail.
  pthread_setname_np(pthread_self(), short_name.c_str());
  try {
    (*state->work)();
  } catch (const std::exception& error) {
    platform::report_failure(error.what());
    // An exception cannot cross the thread boundary, so it is recorded here and acted on after the
    // join.
    state->failed = true;
  } catch (...) {
    platform::report_failure("unknown exception");
    state->failed = true;
  }
  return nullptr;
}

// Ties pthread_attr_destroy to scope, so the attributes are released on every path out of
// run_on_context_thread.
class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attributes_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
};

}  // namespace

void run_on_context_thread(const std::function<void()>& work, std::size_t stack_bytes, std::source_location where) {
  ThreadState state{&work};
  ThreadAttributes attributes;
  // A failure here skips thread creation. For example, a size below the system minimum is refused
  // with EINVAL.
  int error = pthread_attr_setstacksize(attributes.get(), stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, attributes.get(), context_thread_main, &state);
  if (error != 0)
    platform::fail_and_exit(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error), where);
  pthread_join(thread, nullptr);
  if (state.failed) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kContextPanicLine.size()), kContextPanicLine.data());
    // The flush is needed because _Exit does not flush stdio buffers, run atexit handlers or
    // unwind destructors.
    std::fflush(stderr);
    std::_Exit(platform::kFailureExitStatus);
  }
}

}  // namespace brimhale::app
