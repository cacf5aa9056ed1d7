#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "common/clock.hpp"

namespace brimhale::testing {

// A clock the test sets. Waits the service asks for return at once, are
// recorded, and move the time on by as much.
class ManualClock final : public common::Clock {
 public:
  explicit ManualClock(std::int64_t start = 1'800'000'000) : now_(start) {}

  std::int64_t now() const override { return now_.load(); }
  void sleep_for(std::chrono::milliseconds delay) const override {
    std::lock_guard lock(mutex_);
    waits_.push_back(delay);
    elapsed_ms_ += delay.count();
    now_ += elapsed_ms_ / 1000;
    elapsed_ms_ %= 1000;
  }

  void advance(std::int64_t seconds) { now_ += seconds; }
  // The waits asked for so far, and forgets them.
  std::vector<std::chrono::milliseconds> take_waits() {
    std::lock_guard lock(mutex_);
    return std::exchange(waits_, {});
  }

 private:
  mutable std::atomic<std::int64_t> now_;
  mutable std::mutex mutex_;
  mutable std::vector<std::chrono::milliseconds> waits_;
  mutable std::int64_t elapsed_ms_ = 0;
};

}  // namespace brimhale::testing
