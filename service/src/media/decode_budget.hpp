#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace brimhale::media {

// The memory every decode under way may use together, service-wide. Each
// decode takes its share, worked out from the image's header, before its
// pixels are read, and gives it back when it ends.
class DecodeBudget {
 public:
  explicit DecodeBudget(std::uint64_t bytes) : total_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  enum class Take { Granted, Busy, Abandoned };
  // Waits up to `patience` for `bytes` (at most total()) to be free,
  // giving up early when `abandoned` says so.
  Take take(std::uint64_t bytes, std::chrono::milliseconds patience, const std::function<bool()>& abandoned);
  void give_back(std::uint64_t bytes);

  std::uint64_t total() const { return total_; }

 private:
  const std::uint64_t total_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t used_ = 0;
};

}  // namespace brimhale::media
