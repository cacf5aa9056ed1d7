/*
 * Stores refresh tokens and invites in SQLite: each method prepares one fixed statement from the
 * sql namespace on the shared connection db_, binds its arguments by position and steps or runs
 * it. Tokens are looked up by their hash. Tokens that share a family_id form a family, so one
 * revocation stamps them all, and revoke_user stamps every token of a user at once. Single use
 * rests on the conditional UPDATEs: mark_used and consume report true only when exactly one row
 * changed, so of two calls with the same hash only the first gets true.
 */
#include "storage/sqlite/repositories.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kInsertRefresh =
    "INSERT INTO refresh_tokens (token_hash, family_id, user_id, expires_at) VALUES (?1, ?2, ?3, ?4)";
constexpr auto kFindRefresh =
    "SELECT token_hash, family_id, user_id, expires_at, used_at, revoked_at FROM refresh_tokens WHERE token_hash = ?1";
// Matches only an unused, unrevoked row, so a second use of the same hash changes no row.
constexpr auto kUseRefresh =
    "UPDATE refresh_tokens SET used_at = ?2 WHERE token_hash = ?1 AND used_at IS NULL AND revoked_at IS NULL";
constexpr auto kRevokeFamily = "UPDATE refresh_tokens SET revoked_at = ?2 WHERE family_id = ?1 AND revoked_at IS NULL";
// Only stamps strictly later than ?1 count, and each family gives one row with its latest stamp:
// family F revoked at 100 and 150, asked with since 120, yields (F, 150); asked with since 150, it
// yields nothing.
constexpr auto kRevokedFamiliesSince =
    "SELECT family_id, MAX(revoked_at) FROM refresh_tokens WHERE revoked_at > ?1 GROUP BY family_id";
constexpr auto kDeleteExpiredRefresh = "DELETE FROM refresh_tokens WHERE expires_at <= ?1";

constexpr auto kInsertInvite = "INSERT INTO invites (token_hash, user_id, expires_at) VALUES (?1, ?2, ?3)";
constexpr auto kFindInvite = "SELECT token_hash, user_id, expires_at, used_at FROM invites WHERE token_hash = ?1";
// ?2 is both the stamp and the cut-off: an invite expiring at 1000 can still be consumed at 999
// but not at 1000.
constexpr auto kConsumeInvite =
    "UPDATE invites SET used_at = ?2 WHERE token_hash = ?1 AND used_at IS NULL AND expires_at > ?2";
constexpr auto kRevokeUser = "UPDATE refresh_tokens SET revoked_at = ?2 WHERE user_id = ?1 AND revoked_at IS NULL";
constexpr auto kWithdrawInvites = "UPDATE invites SET used_at = ?2 WHERE user_id = ?1 AND used_at IS NULL";
}  // namespace sql

namespace {
// Keeps a NULL used_at or revoked_at apart from a real timestamp.
std::optional<std::int64_t> optional_integer(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return st.integer(column);
}
}  // namespace

void SqliteRefreshTokens::create(const RefreshToken& t) {
  auto st = db_.prepare(sql::kInsertRefresh);
  st.bind(1, t.token_hash).bind(2, t.family_id).bind(3, t.user_id).bind(4, t.expires_at);
  st.run();
}

std::optional<RefreshToken> SqliteRefreshTokens::find(const std::string& token_hash) {
  auto st = db_.prepare(sql::kFindRefresh);
  st.bind(1, token_hash);
  if (!st.step()) return std::nullopt;
  // Positional: the SELECT column order must match the order of RefreshToken's members.
  return RefreshToken{
      st.text(0), st.text(1), st.text(2), st.integer(3), optional_integer(st, 4), optional_integer(st, 5)};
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

void SqliteInvites::create(const Invite& i) {
  auto st = db_.prepare(sql::kInsertInvite);
  st.bind(1, i.token_hash).bind(2, i.user_id).bind(3, i.expires_at);
  st.run();
}

std::optional<Invite> SqliteInvites::find(const std::string& token_hash) {
  auto st = db_.prepare(sql::kFindInvite);
  st.bind(1, token_hash);
  if (!st.step()) return std::nullopt;
  return Invite{st.text(0), st.text(1), st.integer(2), optional_integer(st, 3)};
}

bool SqliteInvites::consume(const std::string& token_hash, UnixTime now) {
  return db_.change(sql::kConsumeInvite, token_hash, now) == 1;
}

void SqliteRefreshTokens::revoke_user(const std::string& user_id, UnixTime now) {
  db_.change(sql::kRevokeUser, user_id, now);
}

void SqliteInvites::withdraw(const std::string& user_id, UnixTime now) {
  db_.change(sql::kWithdrawInvites, user_id, now);
}

}  // namespace brimhale::storage
