/*
 * Keeps a lock-guarded map from family id to the time its last access token expires. revoke drops
 * entries already past, keeps the later time on a repeat and refreshes the count, which lets
 * is_revoked skip the lock while it is zero.
 */
#include "auth/revoked_families.hpp"

#include <algorithm>
#include <mutex>

namespace brimhale::auth {

void RevokedFamilies::revoke(const std::string& family_id, std::int64_t now, std::int64_t until) {
  std::unique_lock lock(mutex_);
  std::erase_if(until_, [now](const auto& entry) { return entry.second < now; });
  auto& kept = until_[family_id];
  kept = std::max(kept, until);
  count_ = until_.size();
}

bool RevokedFamilies::is_revoked(const std::string& family_id, std::int64_t now) const {
  if (count_ == 0) return false;
  std::shared_lock lock(mutex_);
  const auto it = until_.find(family_id);
  return it != until_.end() && it->second >= now;
}

}  // namespace brimhale::auth
