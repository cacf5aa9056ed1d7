#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace brimhale::auth {

// Refresh-token families revoked while access tokens issued to them may
// still be unexpired. Access tokens name their family, so revoking one ends
// them too; an entry is dropped once every such token has expired.
class RevokedFamilies {
 public:
  // `until`: when the last access token of the family expires.
  void revoke(const std::string& family_id, std::int64_t now, std::int64_t until);
  bool is_revoked(const std::string& family_id, std::int64_t now) const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::int64_t> until_;
  // Checked on every request: when nothing is revoked, no lock is taken.
  std::atomic<size_t> count_{0};
};

}  // namespace brimhale::auth
