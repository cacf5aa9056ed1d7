#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "storage/storage.hpp"

namespace brimhale::bookings {

// Expires lapsed payment holds now and then, so lists show "expired" without
// waiting for the next change to a booking.
class HoldSweeper {
 public:
  HoldSweeper(storage::Storage& storage, std::function<std::int64_t()> now, std::chrono::seconds every);
  ~HoldSweeper();

 private:
  storage::Storage& storage_;
  std::function<std::int64_t()> now_;
  std::chrono::seconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brimhale::bookings
