/*
 * Keeps invite tokens by their hash in the invites table. An invite is spent by stamping used_at,
 * never by deleting its row.
 */
#include "storage/sqlite/invites.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kInsertInvite = "INSERT INTO invites (token_hash, user_id, expires_at) VALUES (?1, ?2, ?3)";
constexpr auto kFindInvite = "SELECT token_hash, user_id, expires_at, used_at FROM invites WHERE token_hash = ?1";
// Consumes only an unused, unexpired invite. With expires_at 1000, a call with now 999 succeeds
// once. A second call finds used_at set and changes 0 rows, and a call with now 1000 fails the
// strict test.
constexpr auto kConsumeInvite =
    "UPDATE invites SET used_at = ?2 WHERE token_hash = ?1 AND used_at IS NULL AND expires_at > ?2";
constexpr auto kWithdrawInvites = "UPDATE invites SET used_at = ?2 WHERE user_id = ?1 AND used_at IS NULL";
}  // namespace sql

void SqliteInvites::create(const Invite& i) {
  auto st = db_.prepare(sql::kInsertInvite);
  st.bind(1, i.token_hash).bind(2, i.user_id).bind(3, i.expires_at);
  st.run();
}

std::optional<Invite> SqliteInvites::find(const std::string& token_hash) {
  auto st = db_.prepare(sql::kFindInvite);
  st.bind(1, token_hash);
  if (!st.step()) return std::nullopt;
  // Returns the row whether it is used or expired; judging it is left to the caller.
  return Invite{st.text(0), st.text(1), st.integer(2), st.optional_integer(3)};
}

bool SqliteInvites::consume(const std::string& token_hash, UnixTime now) {
  return db_.change(sql::kConsumeInvite, token_hash, now) == 1;
}

void SqliteInvites::withdraw(const std::string& user_id, UnixTime now) {
  db_.change(sql::kWithdrawInvites, user_id, now);
}

}  // namespace brimhale::storage
