#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/clock.hpp"

namespace brimhale::auth {

struct ThrottleLimits {
  int slow_after = 3;  // failures before each further attempt is delayed
  std::int64_t delay_ms = 1000;
  int lock_after = 5;           // failures of one account before it is refused
  int address_lock_after = 20;  // failures from one address before it is refused
  std::int64_t lock_seconds = 900;
};

// Failed sign-ins counted per account and per client address, in memory.
// Attempts being checked count against the lock as if they had failed, so
// parallel guesses never check more passwords than the lock allows; an
// attempt beyond that waits for those in flight to end instead of being
// refused, so right passwords are only refused by a lock that holds.
class LoginThrottle {
 public:
  struct Decision {
    bool refused = false;
    std::int64_t retry_after = 0;  // seconds, when refused: how long the lock still holds
    std::chrono::milliseconds delay{0};
  };

  // One admitted attempt; it counts as pending until it fails or succeeds,
  // and is let go if it ends without either (a deactivated account, an error).
  class Attempt {
   public:
    Attempt(Attempt&& other) noexcept;
    Attempt& operator=(Attempt&&) = delete;
    ~Attempt();

    const Decision& decision() const { return decision_; }
    void failed(std::int64_t now);
    void succeeded();

   private:
    friend class LoginThrottle;
    Attempt(LoginThrottle* throttle, std::string email, std::string address, Decision d)
        : throttle_(throttle), email_(std::move(email)), address_(std::move(address)), decision_(d) {}
    LoginThrottle* throttle_;  // null once settled, or when refused
    std::string email_;
    std::string address_;
    Decision decision_;
  };

  explicit LoginThrottle(ThrottleLimits limits) : limits_(limits) {}

  // Checks and, unless refused, admits the attempt in one step; waits while
  // the attempts in flight could still reach the lock.
  Attempt begin(const std::string& email, const std::string& address, const common::Clock& clock);

 private:
  struct Entry {
    int failures = 0;
    int pending = 0;
    std::int64_t last_failure = 0;
    std::int64_t locked_until = 0;
  };
  Entry* live(const std::string& key, std::int64_t now);
  void settle(const std::string& email, const std::string& address, bool failed, bool succeeded, std::int64_t now);
  void prune(std::int64_t now);

  ThrottleLimits limits_;
  std::mutex mutex_;
  std::condition_variable settled_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace brimhale::auth
