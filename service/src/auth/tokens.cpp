#include "auth/tokens.hpp"

#include "common/crypto.hpp"

namespace brimhale::auth {

TokenPair TokenIssuer::issue(storage::Session& session, const storage::User& user, std::int64_t now,
                             const std::optional<std::string>& family) const {
  Claims claims{user.id, user.role, user.property_id, now, now + access_ttl_};
  TokenPair pair{signer_.sign(claims), common::random_token()};
  session.refresh_tokens().create({common::sha256_hex(pair.refresh_token),
                                   family.value_or(common::random_uuid()),
                                   user.id,
                                   now + refresh_ttl_,
                                   {},
                                   {}});
  return pair;
}

domain::Outcome<TokenPair> TokenIssuer::renew(storage::Storage& storage, const std::string& refresh_token,
                                              std::int64_t now) const {
  constexpr auto kInvalid = "Your session has ended. Sign in again.";
  domain::Outcome<TokenPair> out = domain::unauthorized(kInvalid);  // until a pair is issued
  // The revocations below must be kept even though the caller is refused,
  // so refusals are values here, never exceptions that roll back.
  storage.write([&](storage::Session& s) {
    const auto hash = common::sha256_hex(refresh_token);
    const auto stored = s.refresh_tokens().find(hash);
    if (!stored || stored->revoked_at || stored->expires_at <= now) return;
    if (stored->used_at || !s.refresh_tokens().mark_used(hash, now)) {
      s.refresh_tokens().revoke_family(stored->family_id, now);
      out = domain::unauthorized("This session was renewed elsewhere and has been ended for safety. Sign in again.");
      return;
    }
    const auto user = s.users().find_by_id(stored->user_id);
    if (!user || !user->active) {
      s.refresh_tokens().revoke_family(stored->family_id, now);
      return;
    }
    out = issue(s, *user, now, stored->family_id);
  });
  return out;
}

std::optional<http::Caller> AccessTokenVerifier::verify(const std::string& token) const {
  auto claims = signer_.verify(token, clock_.now());
  if (!claims) return std::nullopt;
  return http::Caller{std::move(claims->user_id), std::move(claims->role), std::move(claims->property_id)};
}

}  // namespace brimhale::auth
