#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

class RefreshTokenRepository {
 public:
  virtual ~RefreshTokenRepository() = default;
  virtual void create(const RefreshToken& token) = 0;
  virtual std::optional<RefreshToken> find(const std::string& token_hash) = 0;
  // Marks a live token used; false when it was already used or revoked, so
  // two concurrent renewals cannot both win.
  virtual bool mark_used(const std::string& token_hash, UnixTime now) = 0;
  virtual void revoke_family(const std::string& family_id, UnixTime now) = 0;
  // Families revoked after `since`, with the last revocation of each.
  virtual std::vector<std::pair<std::string, UnixTime>> revoked_families_since(UnixTime since) = 0;
  // Revokes every family of the account.
  virtual void revoke_user(const std::string& user_id, UnixTime now) = 0;
  // Drops tokens whose expiry is at or before `now`: they are refused
  // anyway, and dropping them keeps the table small.
  virtual void delete_expired(UnixTime now) = 0;
};

}  // namespace brimhale::storage
