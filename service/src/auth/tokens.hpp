#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/jwt.hpp"
#include "auth/revoked_families.hpp"
#include "common/clock.hpp"
#include "domain/refusal.hpp"
#include "http/access.hpp"
#include "storage/storage.hpp"

namespace brimhale::auth {

struct TokenPair {
  std::string access_token;
  std::string refresh_token;
};

// Issues access tokens and keeps refresh tokens as families: each renewal
// uses one up and hands out its successor; showing a used one again revokes
// the family. A renewal repeated within `grace` seconds, while its successor
// is still unused, is answered with that same successor instead: a lost
// answer or a resent request then costs nothing. The successor is worked out
// from the token itself under the signing secret, so no token is kept in the
// clear for it.
class TokenIssuer {
 public:
  TokenIssuer(const JwtSigner& signer, RevokedFamilies& revoked, std::int64_t access_ttl, std::int64_t refresh_ttl,
              std::int64_t grace = 0)
      : signer_(signer), revoked_(revoked), access_ttl_(access_ttl), refresh_ttl_(refresh_ttl), grace_(grace) {}

  // Runs inside the caller's unit of work; a new family unless one is given.
  TokenPair issue(storage::Session& session, const storage::User& user, std::int64_t now,
                  const std::optional<std::string>& family = std::nullopt) const;

  // Refused as Unauthorized. The revocations a refusal makes are kept.
  domain::Outcome<TokenPair> renew(storage::Storage& storage, const std::string& refresh_token, std::int64_t now) const;

  // Fills the cache of revoked families from storage, after a restart.
  void load_revoked(storage::Storage& storage, std::int64_t now) const;

 private:
  void revoke(storage::Session& session, const std::string& family_id, std::int64_t now) const;
  std::string access_token(const storage::User& user, std::int64_t now, const std::string& family_id) const;
  std::string successor_of(const std::string& refresh_token) const;

  const JwtSigner& signer_;
  RevokedFamilies& revoked_;
  std::int64_t access_ttl_;
  std::int64_t refresh_ttl_;
  std::int64_t grace_;
};

// The router's view of our access tokens: valid, signed by us and unexpired
// by the service's clock.
class AccessTokenVerifier final : public http::TokenVerifier {
 public:
  // Without `revoked`, a token's family is not checked.
  AccessTokenVerifier(const JwtSigner& signer, const common::Clock& clock, const RevokedFamilies* revoked = nullptr)
      : signer_(signer), clock_(clock), revoked_(revoked) {}
  std::optional<http::Caller> verify(const std::string& token) const override;

 private:
  const JwtSigner& signer_;
  const common::Clock& clock_;
  const RevokedFamilies* revoked_;
};

}  // namespace brimhale::auth
