/*
 * Keeps one Entry per "account:" and "address:" key under one mutex. begin checks both, waits on
 * the condition variable while in-flight attempts could reach a lock, and otherwise adds a pending
 * to each. The Attempt it returns settles at most once, on failed, succeeded or destruction:
 * settle removes the pending, records a failure or clears the account, erases empty entries and
 * wakes waiters. prune bounds the map once it is large.
 */
#include "auth/throttle.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace brimhale::auth {
namespace {
std::string account_key(const std::string& email) {
  return "account:" + email;
}
std::string address_key(const std::string& address) {
  return "address:" + address;
}
}  // namespace

// Nulling the source's throttle keeps the moved-from Attempt from settling a second time.
LoginThrottle::Attempt::Attempt(Attempt&& other) noexcept
    : throttle_(std::exchange(other.throttle_, nullptr)),
      email_(std::move(other.email_)),
      address_(std::move(other.address_)),
      decision_(other.decision_) {}

LoginThrottle::Attempt::~Attempt() {
  // Ending with neither outcome only removes the pending count.
  if (throttle_) throttle_->settle(email_, address_, false, false, 0);
}

void LoginThrottle::Attempt::failed(std::int64_t now) {
  if (auto* t = std::exchange(throttle_, nullptr)) t->settle(email_, address_, true, false, now);
}

void LoginThrottle::Attempt::succeeded() {
  if (auto* t = std::exchange(throttle_, nullptr)) t->settle(email_, address_, false, true, 0);
}

LoginThrottle::Entry* LoginThrottle::live(const std::string& key, std::int64_t now) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  auto& e = it->second;
  // A lock, or a run of failures, is forgotten once its window has passed.
  if (e.locked_until != 0 ? e.locked_until <= now : e.last_failure + limits_.lock_seconds <= now) {
    // Entries with attempts in flight are only reset, so settle still finds them to decrement.
    if (e.pending == 0) {
      entries_.erase(it);
      return nullptr;
    }
    e.failures = 0;
    e.locked_until = 0;
  }
  return &e;
}

LoginThrottle::Attempt LoginThrottle::begin(const std::string& email, const std::string& address,
                                            const common::Clock& clock) {
  std::unique_lock lock(mutex_);
  const auto account = account_key(email);
  const auto from = address_key(address);
  // Checks end within a second or two; a wait this long means something is
  // stuck, and the caller is better told to come back.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const auto now = clock.now();
    prune(now);
    Decision d;
    bool busy = false;
    int failures = 0;
    // Each key uses its own threshold; any lock refuses, and retry_after is the longer of the two
    // waits.
    for (const auto& [key, lock_after] : {std::pair{account, limits_.lock_after}, {from, limits_.address_lock_after}}) {
      const auto* e = live(key, now);
      if (!e) continue;
      if (e->locked_until > now) {
        d.refused = true;
        d.retry_after = std::max(d.retry_after, e->locked_until - now);
      } else if (e->failures + e->pending >= lock_after) {
        busy = true;  // the attempts in flight alone could reach the lock
      }
      failures = std::max(failures, e->failures + e->pending);
    }
    if (d.refused) return Attempt(nullptr, email, address, d);
    if (busy) {
      // The wait releases the mutex; after each wake the loop rereads the clock and checks again,
      // since settled attempts may have gone either way.
      if (settled_.wait_until(lock, give_up) == std::cv_status::timeout) {
        d.refused = true;
        d.retry_after = 1;
        return Attempt(nullptr, email, address, d);
      }
      continue;
    }
    // Pending attempts count here too, so parallel guesses are slowed as if already failed.
    if (failures >= limits_.slow_after) d.delay = std::chrono::milliseconds(limits_.delay_ms);
    entries_[account].pending += 1;
    entries_[from].pending += 1;
    return Attempt(this, email, address, d);
  }
}

void LoginThrottle::settle(const std::string& email, const std::string& address, bool failed, bool succeeded,
                           std::int64_t now) {
  std::lock_guard lock(mutex_);
  const auto account = account_key(email);
  for (const auto& [key, lock_after] :
       {std::pair{account, limits_.lock_after}, {address_key(address), limits_.address_lock_after}}) {
    auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    auto& e = it->second;
    e.pending = std::max(0, e.pending - 1);
    if (failed) {
      // The same expiry test as live, so a stale run restarts from zero before this failure is
      // added.
      if (e.locked_until != 0 ? e.locked_until <= now : e.last_failure + limits_.lock_seconds <= now) {
        e.failures = 0;
        e.locked_until = 0;
      }
      e.failures += 1;
      e.last_failure = now;
      if (e.failures >= lock_after) e.locked_until = now + limits_.lock_seconds;
    }
  }
  // Success clears only the account entry; failures counted against the address remain.
  if (succeeded) {
    if (auto it = entries_.find(account); it != entries_.end() && it->second.pending == 0) {
      entries_.erase(it);
    } else if (it != entries_.end()) {
      it->second.failures = 0;
      it->second.locked_until = 0;
    }
  }
  for (const auto& key : {account, address_key(address)}) {
    if (auto it = entries_.find(key);
        it != entries_.end() && it->second.pending == 0 && it->second.failures == 0 && it->second.locked_until == 0) {
      entries_.erase(it);
    }
  }
  settled_.notify_all();
}

void LoginThrottle::prune(std::int64_t now) {
  // Bounded memory under a spray of made-up e-mails.
  if (entries_.size() < 10'000) return;
  std::vector<std::string> stale;
  for (const auto& [key, e] : entries_) {
    if (e.pending == 0 && e.locked_until <= now && e.last_failure + limits_.lock_seconds <= now) stale.push_back(key);
  }
  for (const auto& key : stale) entries_.erase(key);
}

}  // namespace brimhale::auth
