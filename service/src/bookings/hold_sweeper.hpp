#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include "common/clock.hpp"

#include "storage/storage.hpp"

namespace brimhale::bookings {

// Expires lapsed payment holds now and then, so lists show "expired" without
// waiting for the next change to a booking.
class HoldSweeper {
 public:
  HoldSweeper(storage::Storage& storage, const common::Clock& clock, std::chrono::seconds every);
  ~HoldSweeper();

 private:
  storage::Storage& storage_;
  const common::Clock& clock_;
  std::chrono::seconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brimhale::bookings
