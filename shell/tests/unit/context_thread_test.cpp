// The context thread: its name and stack, and how each failure ends the
// process (status 101 and the fixed texts on standard error).
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "app/context_thread.hpp"
#include "platform/failure.hpp"

namespace brimhale::app {
namespace {

struct ThreadFacts {
  std::string label;
  std::string kernel_name;
  std::size_t stack = 0;
};

// Reads the calling thread's label, kernel name and stack size, so it must run on the thread under
// test. The 16-byte buffer is the kernel's limit for a thread name, terminator included.
ThreadFacts facts_of_calling_thread() {
  ThreadFacts facts{platform::thread_label(), {}, 0};
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  facts.kernel_name = name;
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &facts.stack);
  pthread_attr_destroy(&attributes);
  return facts;
}

TEST(ContextThread, BuildsOnANamedThreadWithEightMiBOfStack) {
  platform::set_thread_label("main");
  // The lambda runs on the context thread, so the facts returned describe that thread rather than
  // the test's.
  auto facts = build_on_context_thread<ThreadFacts>([] { return facts_of_calling_thread(); });
  EXPECT_EQ(facts.label, "brimhale-shell-generated-context");
  EXPECT_EQ(facts.label.size(), 32U);
  // The kernel keeps at most 15 characters of a thread name, so the 32-character label survives
  // only as its first 15.
  EXPECT_EQ(facts.kernel_name, "brimhale-shell-");
  EXPECT_GE(facts.stack, std::size_t{8} * 1024 * 1024);
  EXPECT_EQ(platform::thread_label(), "main");  // the caller keeps its own name
}

TEST(ContextThread, HandsTheBuiltValueBack) {
  auto value = build_on_context_thread<std::vector<int>>([] { return std::vector<int>{1, 2, 3}; });
  EXPECT_EQ(value, (std::vector<int>{1, 2, 3}));
}

using ContextThreadDeathTest = ::testing::Test;

TEST_F(ContextThreadDeathTest, PanicReportNamesTheThreadThenTheFixedLine) {
  // The threadsafe style re-runs the test binary for each death check, which these tests need
  // because they start threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The report names the thread and the message of the exception thrown inside the builder, then
  // gives the fixed creation line; the process exits with 101.
  EXPECT_EXIT(build_on_context_thread<int>([]() -> int { throw std::runtime_error("grant pattern does not parse"); }),
              ::testing::ExitedWithCode(101),
              "^thread 'brimhale-shell-generated-context' failed at [^\n]*: grant pattern does not parse\n"
              "the generated Brimhale shell context panicked during creation\n$");
}

TEST_F(ContextThreadDeathTest, ThreadThatCannotBeCreatedEndsStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A stack larger than the address space cannot be mapped.
  EXPECT_EXIT(
      {
        platform::set_thread_label("main");
        run_on_context_thread([] {}, std::size_t{1} << 62);
      },
      ::testing::ExitedWithCode(101),
      "^thread 'main' failed at [^\n]*: unable to create thread with 8MiB stack: [^\n]+\n$");
}

TEST_F(ContextThreadDeathTest, ExceptionInAnEventHandlerEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // guarded turns an exception from a handler into the same report and exit code, and the expected
  // text names the calling thread.
  EXPECT_EXIT(
      {
        platform::set_thread_label("main");
        platform::guarded([] { throw std::logic_error("handler broke"); });
      },
      ::testing::ExitedWithCode(101), "^thread 'main' failed at [^\n]*: handler broke\n$");
}

}  // namespace
}  // namespace brimhale::app
