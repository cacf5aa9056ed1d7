#include "auth/tokens.hpp"

#include "common/crypto.hpp"

namespace brimhale::auth {

TokenPair TokenIssuer::issue(storage::Session& session, const storage::User& user, std::int64_t now,
                             const std::optional<std::string>& family) const {
  const auto family_id = family.value_or(common::random_uuid());
  Claims claims{user.id, user.role, user.property_id, now, now + access_ttl_, family_id};
  TokenPair pair{signer_.sign(claims), common::random_token()};
  session.refresh_tokens().create(
      {common::sha256_hex(pair.refresh_token), family_id, user.id, now + refresh_ttl_, {}, {}});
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
      revoke(s, stored->family_id, now);
      out = domain::unauthorized("This session was renewed elsewhere and has been ended for safety. Sign in again.");
      return;
    }
    const auto user = s.users().find_by_id(stored->user_id);
    if (!user || !user->active) {
      revoke(s, stored->family_id, now);
      return;
    }
    out = issue(s, *user, now, stored->family_id);
  });
  return out;
}

void TokenIssuer::revoke(storage::Session& session, const std::string& family_id, std::int64_t now) const {
  session.refresh_tokens().revoke_family(family_id, now);
  // Noted before the commit: refusing a token a moment early is harmless.
  revoked_.revoke(family_id, now, now + access_ttl_);
}

void TokenIssuer::load_revoked(storage::Storage& storage, std::int64_t now) const {
  const auto families =
      storage.query([&](storage::Session& s) { return s.refresh_tokens().revoked_families_since(now - access_ttl_); });
  for (const auto& [family_id, revoked_at] : families) revoked_.revoke(family_id, now, revoked_at + access_ttl_);
}

std::optional<http::Caller> AccessTokenVerifier::verify(const std::string& token) const {
  const auto now = clock_.now();
  auto claims = signer_.verify(token, now);
  if (!claims) return std::nullopt;
  if (revoked_ && claims->family_id && revoked_->is_revoked(*claims->family_id, now)) return std::nullopt;
  return http::Caller{std::move(claims->user_id), std::move(claims->role), std::move(claims->property_id)};
}

}  // namespace brimhale::auth
