/*
 * Counts the bytes in use under one mutex; take waits on a condition variable that give_back
 * signals.
 */
#include "media/decode_budget.hpp"

namespace brimhale::media {

// Between two looks at whether the decode is still wanted.
constexpr auto kLook = std::chrono::milliseconds(20);

DecodeBudget::Take DecodeBudget::take(std::uint64_t bytes, std::chrono::milliseconds patience,
                                      const std::function<bool()>& abandoned) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::unique_lock lock(mutex_);
  while (used_ + bytes > total_) {
    if (abandoned && abandoned()) return Take::Abandoned;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Take::Busy;
    // Wakes at least every 20 ms to ask abandoned again, and never sleeps past the deadline.
    freed_.wait_until(lock, std::min(deadline, now + kLook));
  }
  used_ += bytes;
  return Take::Granted;
}

void DecodeBudget::give_back(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= bytes;
  }
  // Notified after unlocking; every waiter is woken, since any of them may now fit.
  freed_.notify_all();
}

}  // namespace brimhale::media
