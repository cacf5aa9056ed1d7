#include "http/rate_limit.hpp"

namespace brimhale::http {

bool RateLimit::allow(const std::string& key, std::int64_t now, std::int64_t& retry_after) {
  std::lock_guard lock(mutex_);
  // Old windows say nothing any more; dropping them bounds the memory.
  if (now - last_prune_ >= window_) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
    last_prune_ = now;
  }
  auto& w = windows_[key];
  if (now - w.start >= window_) w = {now, 0};
  if (w.calls >= limit_) {
    retry_after = w.start + window_ - now;
    return false;
  }
  ++w.calls;
  return true;
}

}  // namespace brimhale::http
