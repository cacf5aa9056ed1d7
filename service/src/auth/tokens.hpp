#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/jwt.hpp"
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
// the family.
class TokenIssuer {
 public:
  TokenIssuer(const JwtSigner& signer, std::int64_t access_ttl, std::int64_t refresh_ttl)
      : signer_(signer), access_ttl_(access_ttl), refresh_ttl_(refresh_ttl) {}

  // Runs inside the caller's unit of work; a new family unless one is given.
  TokenPair issue(storage::Session& session, const storage::User& user, std::int64_t now,
                  const std::optional<std::string>& family = std::nullopt) const;

  // Refused as Unauthorized. The revocations a refusal makes are kept.
  domain::Outcome<TokenPair> renew(storage::Storage& storage, const std::string& refresh_token, std::int64_t now) const;

 private:
  const JwtSigner& signer_;
  std::int64_t access_ttl_;
  std::int64_t refresh_ttl_;
};

// The router's view of our access tokens: valid, signed by us and unexpired
// by the service's clock.
class AccessTokenVerifier final : public http::TokenVerifier {
 public:
  AccessTokenVerifier(const JwtSigner& signer, const common::Clock& clock) : signer_(signer), clock_(clock) {}
  std::optional<http::Caller> verify(const std::string& token) const override;

 private:
  const JwtSigner& signer_;
  const common::Clock& clock_;
};

}  // namespace brimhale::auth
