#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/jwt.hpp"
#include "storage/storage.hpp"

namespace brimhale::auth {

struct TokenPair {
  std::string access_token;
  std::string refresh_token;
};

// Issues access tokens and keeps refresh tokens as families: each renewal
// uses one up and hands out its successor; showing a used one again revokes
// the family.
class TokenIssuer {
 public:
  TokenIssuer(const JwtSigner& signer, std::int64_t access_ttl, std::int64_t refresh_ttl)
      : signer_(signer), access_ttl_(access_ttl), refresh_ttl_(refresh_ttl) {}

  // Runs inside the caller's unit of work; a new family unless one is given.
  TokenPair issue(storage::Session& session, const storage::User& user, std::int64_t now,
                  const std::optional<std::string>& family = std::nullopt) const;

  struct Renewal {
    std::optional<TokenPair> pair;
    std::string refusal;  // set when `pair` is empty
  };
  Renewal renew(storage::Storage& storage, const std::string& refresh_token, std::int64_t now) const;

 private:
  const JwtSigner& signer_;
  std::int64_t access_ttl_;
  std::int64_t refresh_ttl_;
};

}  // namespace brimhale::auth
