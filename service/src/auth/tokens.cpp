/*
 * Issues access tokens that name a refresh-token family and rotates refresh tokens inside one
 * write. Only a refresh token's SHA-256 hex is stored; its successor is derived from it by the
 * signer, so a repeated renewal can be handed the same successor. Revoking a family writes to
 * storage and to the in-memory RevokedFamilies that AccessTokenVerifier consults; load_revoked
 * refills it from storage.
 */
#include "auth/tokens.hpp"

#include "common/crypto.hpp"

namespace brimhale::auth {

std::string TokenIssuer::access_token(const storage::User& user, std::int64_t now, const std::string& family_id) const {
  return signer_.sign(Claims{user.id, user.role, user.property_id, now, now + access_ttl_, family_id});
}

std::string TokenIssuer::successor_of(const std::string& refresh_token) const {
  return signer_.derive("refresh-successor", refresh_token);
}

TokenPair TokenIssuer::issue(storage::Session& session, const storage::User& user, std::int64_t now,
                             const std::optional<std::string>& family) const {
  const auto family_id = family.value_or(common::random_uuid());
  TokenPair pair{access_token(user, now, family_id), common::random_token()};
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
    // Unknown, revoked and expired tokens all get the generic refusal and nothing is written.
    if (!stored || stored->revoked_at || stored->expires_at <= now) return;
    const auto successor = successor_of(refresh_token);
    const auto successor_hash = common::sha256_hex(successor);
    // First use needs both no used_at on the read and success from mark_used.
    const bool first_use = !stored->used_at && s.refresh_tokens().mark_used(hash, now);
    std::optional<storage::RefreshToken> repeated;
    // Example with grace 30: a token used at 100 and shown again at 120 gets its successor back,
    // provided that successor shares the family and is unused and unrevoked; at 130 it is treated
    // as a replay.
    if (!first_use && stored->used_at && now < *stored->used_at + grace_) {
      repeated = s.refresh_tokens().find(successor_hash);
      // Once the successor has renewed in turn, its holder has it: this one
      // is being replayed.
      if (repeated && (repeated->family_id != stored->family_id || repeated->used_at || repeated->revoked_at)) {
        repeated.reset();
      }
    }
    // A reuse outside grace, or after the successor moved on, revokes the whole family.
    if (!first_use && !repeated) {
      revoke(s, stored->family_id, now);
      out = domain::unauthorized("This session was renewed elsewhere and has been ended for safety. Sign in again.");
      return;
    }
    const auto user = s.users().find_by_id(stored->user_id);
    // A missing or deactivated user also ends the family, with the generic refusal.
    if (!user || !user->active) {
      revoke(s, stored->family_id, now);
      return;
    }
    // A repeat inside grace reuses the stored successor rather than creating another.
    if (first_use) {
      s.refresh_tokens().create({successor_hash, stored->family_id, user->id, now + refresh_ttl_, {}, {}});
    }
    out = TokenPair{access_token(*user, now, stored->family_id), successor};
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
  // Each family stays cached until revoked_at plus access_ttl, when its last access token has
  // expired.
  for (const auto& [family_id, revoked_at] : families) revoked_.revoke(family_id, now, revoked_at + access_ttl_);
}

std::optional<http::Caller> AccessTokenVerifier::verify(const std::string& token) const {
  const auto now = clock_.now();
  auto claims = signer_.verify(token, now);
  if (!claims) return std::nullopt;
  // Tokens without a fam claim pass this check.
  if (revoked_ && claims->family_id && revoked_->is_revoked(*claims->family_id, now)) return std::nullopt;
  return http::Caller{std::move(claims->user_id), std::move(claims->role), std::move(claims->property_id)};
}

}  // namespace brimhale::auth
