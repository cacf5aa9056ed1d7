/*
 * Stores refresh tokens by their hash in SQLite, grouped into families per user, and records use
 * and revocation as timestamps instead of deleting rows. mark_used is a single conditional UPDATE,
 * so the database decides in one step whether a token may still be spent. revoke_family and
 * revoke_user stamp only rows not yet revoked, and revoked_families_since reports those stamps to
 * callers polling for newly revoked families.
 */
#include "storage/sqlite/refresh_tokens.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kInsertRefresh =
    "INSERT INTO refresh_tokens (token_hash, family_id, user_id, expires_at) VALUES (?1, ?2, ?3, ?4)";
constexpr auto kFindRefresh =
    "SELECT token_hash, family_id, user_id, expires_at, used_at, revoked_at FROM refresh_tokens WHERE token_hash = ?1";
// Matches only a live, unspent row, so of two calls with the same hash only the first changes a
// row and returns true.
constexpr auto kUseRefresh =
    "UPDATE refresh_tokens SET used_at = ?2 WHERE token_hash = ?1 AND used_at IS NULL AND revoked_at IS NULL";
constexpr auto kRevokeFamily = "UPDATE refresh_tokens SET revoked_at = ?2 WHERE family_id = ?1 AND revoked_at IS NULL";
// Strictly later than ?1, so a caller passing the largest time it last saw does not get those
// families again.
constexpr auto kRevokedFamiliesSince =
    "SELECT family_id, MAX(revoked_at) FROM refresh_tokens WHERE revoked_at > ?1 GROUP BY family_id";
constexpr auto kDeleteExpiredRefresh = "DELETE FROM refresh_tokens WHERE expires_at <= ?1";
constexpr auto kRevokeUser = "UPDATE refresh_tokens SET revoked_at = ?2 WHERE user_id = ?1 AND revoked_at IS NULL";
}  // namespace sql

void SqliteRefreshTokens::create(const RefreshToken& t) {
  auto st = db_.prepare(sql::kInsertRefresh);
  st.bind(1, t.token_hash).bind(2, t.family_id).bind(3, t.user_id).bind(4, t.expires_at);
  st.run();
}

std::optional<RefreshToken> SqliteRefreshTokens::find(const std::string& token_hash) {
  auto st = db_.prepare(sql::kFindRefresh);
  st.bind(1, token_hash);
  // No row for the hash gives nullopt; used_at and revoked_at come back empty while still NULL.
  if (!st.step()) return std::nullopt;
  return RefreshToken{
      st.text(0), st.text(1), st.text(2), st.integer(3), st.optional_integer(4), st.optional_integer(5)};
}

bool SqliteRefreshTokens::mark_used(const std::string& token_hash, UnixTime now) {
  return db_.change(sql::kUseRefresh, token_hash, now) == 1;
}

std::vector<std::pair<std::string, UnixTime>> SqliteRefreshTokens::revoked_families_since(UnixTime since) {
  auto st = db_.prepare(sql::kRevokedFamiliesSince);
  st.bind(1, since);
  std::vector<std::pair<std::string, UnixTime>> out;
  while (st.step()) out.emplace_back(st.text(0), st.integer(1));
  return out;
}

void SqliteRefreshTokens::revoke_family(const std::string& family_id, UnixTime now) {
  auto st = db_.prepare(sql::kRevokeFamily);
  st.bind(1, family_id).bind(2, now);
  st.run();
}

void SqliteRefreshTokens::delete_expired(UnixTime now) {
  auto st = db_.prepare(sql::kDeleteExpiredRefresh);
  st.bind(1, now);
  st.run();
}

void SqliteRefreshTokens::revoke_user(const std::string& user_id, UnixTime now) {
  db_.change(sql::kRevokeUser, user_id, now);
}

}  // namespace brimhale::storage
