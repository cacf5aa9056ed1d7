#include "http/handler_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <set>

namespace brimhale::http {
namespace {

using namespace std::chrono_literals;

// Far beyond any real wait: reached only when the pool has lost a wake-up.
constexpr auto kHung = 30s;

// Posts from several threads at once, most of them while every worker is
// held: each task runs once, the queued ones too, before the pool is gone.
TEST(HandlerPool, RunsEveryTaskOnceAndTheQueuedOnesBeforeItIsDestroyed) {
  struct Case {
    unsigned workers, posters, per_poster;
  };
  for (const auto& c : {Case{1, 1, 200}, Case{3, 4, 500}, Case{8, 8, 300}}) {
    std::vector<std::atomic<int>> runs(c.posters * c.per_poster);
    {
      HandlerPool pool(c.workers);
      std::latch held(1);
      for (unsigned i = 0; i < c.workers; ++i) pool.post([&] { held.wait(); });
      std::vector<std::thread> posters;
      for (unsigned p = 0; p < c.posters; ++p) {
        posters.emplace_back([&, p] {
          for (unsigned i = 0; i < c.per_poster; ++i) pool.post([&runs, n = p * c.per_poster + i] { ++runs[n]; });
        });
      }
      for (auto& t : posters) t.join();
      held.count_down();
    }
    for (size_t n = 0; n < runs.size(); ++n) ASSERT_EQ(runs[n].load(), 1) << c.workers << " workers, task " << n;
  }
}

// A task that waits for another keeps no one else from running, as long as
// a worker is free; tasks run on the workers, never on the caller.
TEST(HandlerPool, AWaitingTaskLeavesTheOtherWorkersFree) {
  for (unsigned workers : {2u, 4u, 16u}) {
    HandlerPool pool(workers);
    std::promise<void> released;
    auto waited = released.get_future().share();
    std::vector<std::future<std::thread::id>> done;
    for (unsigned i = 0; i + 1 < workers; ++i) {
      auto ran = std::make_shared<std::promise<std::thread::id>>();
      done.push_back(ran->get_future());
      pool.post([ran, waited] {
        waited.wait();
        ran->set_value(std::this_thread::get_id());
      });
    }
    std::set<std::thread::id> threads;
    // The last worker takes these one after the other and frees the rest.
    for (int round = 0; round < 50; ++round) {
      auto ran = std::make_shared<std::promise<std::thread::id>>();
      auto id = ran->get_future();
      pool.post([ran] { ran->set_value(std::this_thread::get_id()); });
      ASSERT_EQ(id.wait_for(kHung), std::future_status::ready) << workers << " workers, round " << round;
      threads.insert(id.get());
    }
    released.set_value();
    for (auto& d : done) {
      ASSERT_EQ(d.wait_for(kHung), std::future_status::ready) << workers << " workers";
      threads.insert(d.get());
    }
    EXPECT_EQ(threads.size(), static_cast<size_t>(workers)) << "each waiting task had a worker of its own";
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  }
}

}  // namespace
}  // namespace brimhale::http
