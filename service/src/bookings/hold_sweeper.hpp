#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/clock.hpp"
#include "storage/storage.hpp"

namespace brimhale::bookings {

// Expires lapsed payment holds at start and then every `every`, in small
// batches, so lists show "expired" without waiting for a change to a booking
// and no request pays for a backlog.
class HoldSweeper {
 public:
  HoldSweeper(storage::Storage& storage, const common::Clock& clock, std::chrono::seconds every);
  ~HoldSweeper();

 private:
  void sweep();

  storage::Storage& storage_;
  const common::Clock& clock_;
  std::chrono::seconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brimhale::bookings
