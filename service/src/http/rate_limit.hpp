#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brimhale::http {

// At most `limit` calls per key in each window of `window_seconds`, in
// memory; for the public calls, keyed by what is called and from where.
class RateLimit {
 public:
  RateLimit(int limit, std::int64_t window_seconds) : limit_(limit), window_(window_seconds) {}

  // True when the call may go ahead; else `retry_after` says in how many seconds.
  bool allow(const std::string& key, std::int64_t now, std::int64_t& retry_after);

 private:
  struct Window {
    std::int64_t start = 0;
    int calls = 0;
  };
  int limit_;
  std::int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  std::int64_t last_prune_ = 0;
};

}  // namespace brimhale::http
