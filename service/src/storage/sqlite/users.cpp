/*
 * Stores user accounts in SQLite. Single-account lookups and lists share one column list,
 * kUserColumns, to which a WHERE or ORDER BY fragment is appended, and user_row turns each row
 * into a User, so the column order and the User members must stay in step. The active flag is
 * written as 1 or 0 and read back as non-zero, which count_active_with_role relies on when it
 * matches active = 1.
 */
#include "storage/sqlite/users.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kUserColumns =
    "SELECT id, email, first_name, last_name, role, property_id, password_hash, active FROM users ";
constexpr auto kFindUserById = "WHERE id = ?1";
constexpr auto kFindUserByEmail = "WHERE email = ?1";
constexpr auto kAnyUserWithRole = "SELECT 1 FROM users WHERE role = ?1 LIMIT 1";
constexpr auto kInsertUser =
    "INSERT INTO users (id, email, first_name, last_name, role, property_id, password_hash, active, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, unixepoch())";
constexpr auto kSetPassword = "UPDATE users SET password_hash = ?2, active = ?3 WHERE id = ?1";
constexpr auto kListUsers = "ORDER BY created_at, rowid";
constexpr auto kListPropertyUsers = "WHERE property_id = ?1 ORDER BY created_at, rowid";
constexpr auto kSetStanding = "UPDATE users SET role = ?2, property_id = ?3, active = ?4 WHERE id = ?1";
constexpr auto kCountActiveWithRole = "SELECT COUNT(*) FROM users WHERE role = ?1 AND active = 1";
}  // namespace sql

namespace {

// Positional: columns 5 and 6 may be NULL, so the property and the password hash are read as
// optional.
User user_row(const Statement& st) {
  return User{st.text(0), st.text(1),          st.text(2),          st.text(3),
              st.text(4), st.optional_text(5), st.optional_text(6), st.integer(7) != 0};
}

// Returns the first matching row only; `where` is appended directly after the column list, so it
// must start with its own WHERE.
std::optional<User> one_user(Connection& db, const char* where, const std::string& value) {
  auto st = db.prepare(std::string(sql::kUserColumns) + where);
  st.bind(1, value);
  if (!st.step()) return std::nullopt;
  return user_row(st);
}

}  // namespace

std::optional<User> SqliteUsers::find_by_id(const std::string& id) {
  return one_user(db_, sql::kFindUserById, id);
}

std::optional<User> SqliteUsers::find_by_email(const std::string& email) {
  return one_user(db_, sql::kFindUserByEmail, email);
}

bool SqliteUsers::any_with_role(const std::string& role) {
  auto st = db_.prepare(sql::kAnyUserWithRole);
  st.bind(1, role);
  return st.step();
}

void SqliteUsers::create(const User& u) {
  auto st = db_.prepare(sql::kInsertUser);
  st.bind(1, u.id).bind(2, u.email).bind(3, u.first_name).bind(4, u.last_name).bind(5, u.role);
  st.bind(6, u.property_id).bind(7, u.password_hash).bind(8, std::int64_t{u.active ? 1 : 0});
  st.run();
}

void SqliteUsers::set_password(const std::string& user_id, const std::string& password_hash, bool active) {
  auto st = db_.prepare(sql::kSetPassword);
  st.bind(1, user_id).bind(2, password_hash).bind(3, std::int64_t{active ? 1 : 0});
  st.run();
}

std::vector<User> SqliteUsers::list(const std::optional<std::string>& property_id) {
  // Without a property only the ORDER BY is appended, so every account is listed.
  auto st = db_.prepare(std::string(sql::kUserColumns) + (property_id ? sql::kListPropertyUsers : sql::kListUsers));
  if (property_id) st.bind(1, *property_id);
  std::vector<User> out;
  while (st.step()) out.push_back(user_row(st));
  return out;
}

void SqliteUsers::set_standing(const User& u) {
  db_.change(sql::kSetStanding, u.id, u.role, u.property_id, std::int64_t{u.active ? 1 : 0});
}

std::int64_t SqliteUsers::count_active_with_role(const std::string& role) {
  auto st = db_.prepare(sql::kCountActiveWithRole);
  st.bind(1, role);
  // COUNT(*) always yields one row, so the result of step needs no check.
  st.step();
  return st.integer(0);
}

}  // namespace brimhale::storage
