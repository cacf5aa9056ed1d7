/*
 * A key-value store in kept_values. find returns nullopt for a missing key, and put uses one
 * upsert statement that inserts a new key or overwrites an existing key's value.
 */
#include "storage/sqlite/kept_values.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kFindKept = "SELECT value FROM kept_values WHERE key = ?1";
constexpr auto kPutKept =
    "INSERT INTO kept_values (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
}  // namespace sql

std::optional<std::string> SqliteKeptValues::find(const std::string& key) {
  auto st = db_.prepare(sql::kFindKept);
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void SqliteKeptValues::put(const std::string& key, const std::string& value) {
  db_.change(sql::kPutKept, key, value);
}

}  // namespace brimhale::storage
