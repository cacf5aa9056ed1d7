#include "auth/throttle.hpp"

#include <algorithm>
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

LoginThrottle::Entry* LoginThrottle::live(const std::string& key, std::int64_t now) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  auto& e = it->second;
  // A lock, or a run of failures, is forgotten once its window has passed.
  if (e.locked_until != 0 ? e.locked_until <= now : e.last_failure + limits_.lock_seconds <= now) {
    entries_.erase(it);
    return nullptr;
  }
  return &e;
}

LoginThrottle::Decision LoginThrottle::check(const std::string& email, const std::string& address, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Decision d;
  int failures = 0;
  for (auto* e : {live(account_key(email), now), live(address_key(address), now)}) {
    if (!e) continue;
    if (e->locked_until > now) {
      d.refused = true;
      d.retry_after = std::max(d.retry_after, e->locked_until - now);
    }
    failures = std::max(failures, e->failures);
  }
  if (failures >= limits_.slow_after) d.delay = std::chrono::milliseconds(limits_.delay_ms);
  return d;
}

void LoginThrottle::fail(const std::string& key, int lock_after, std::int64_t now) {
  Entry* e = live(key, now);
  if (!e) e = &entries_[key];
  e->failures += 1;
  e->last_failure = now;
  if (e->failures >= lock_after) e->locked_until = now + limits_.lock_seconds;
}

void LoginThrottle::record_failure(const std::string& email, const std::string& address, std::int64_t now) {
  std::lock_guard lock(mutex_);
  prune(now);
  fail(account_key(email), limits_.lock_after, now);
  fail(address_key(address), limits_.address_lock_after, now);
}

void LoginThrottle::record_success(const std::string& email) {
  std::lock_guard lock(mutex_);
  entries_.erase(account_key(email));
}

void LoginThrottle::prune(std::int64_t now) {
  // Bounded memory under a spray of made-up e-mails.
  if (entries_.size() < 10'000) return;
  std::vector<std::string> stale;
  for (const auto& [key, e] : entries_) {
    if (e.locked_until <= now && e.last_failure + limits_.lock_seconds <= now) stale.push_back(key);
  }
  for (const auto& key : stale) entries_.erase(key);
}

}  // namespace brimhale::auth
