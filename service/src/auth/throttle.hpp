#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brimhale::auth {

struct ThrottleLimits {
  int slow_after = 3;  // failures before each further attempt is delayed
  std::int64_t delay_ms = 1000;
  int lock_after = 5;           // failures of one account before it is refused
  int address_lock_after = 20;  // failures from one address before it is refused
  std::int64_t lock_seconds = 900;
};

// Failed sign-ins counted per account and per client address, in memory.
class LoginThrottle {
 public:
  struct Decision {
    bool refused = false;
    std::int64_t retry_after = 0;  // seconds, when refused
    std::chrono::milliseconds delay{0};
  };

  explicit LoginThrottle(ThrottleLimits limits) : limits_(limits) {}

  Decision check(const std::string& email, const std::string& address, std::int64_t now);
  void record_failure(const std::string& email, const std::string& address, std::int64_t now);
  void record_success(const std::string& email);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t last_failure = 0;
    std::int64_t locked_until = 0;
  };
  Entry* live(const std::string& key, std::int64_t now);
  void fail(const std::string& key, int lock_after, std::int64_t now);
  void prune(std::int64_t now);

  ThrottleLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace brimhale::auth
