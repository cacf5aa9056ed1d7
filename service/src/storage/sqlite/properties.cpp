/*
 * Reads properties by id, or lists them all in insertion order, returning only id and name. find
 * returns nullopt for an unknown id.
 */
#include "storage/sqlite/properties.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kFindProperty = "SELECT id, name FROM properties WHERE id = ?1";
constexpr auto kListProperties = "SELECT id, name FROM properties ORDER BY rowid";
}  // namespace sql

std::optional<Property> SqliteProperties::find(const std::string& id) {
  auto st = db_.prepare(sql::kFindProperty);
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return Property{st.text(0), st.text(1)};
}

std::vector<Property> SqliteProperties::list() {
  auto st = db_.prepare(sql::kListProperties);
  std::vector<Property> out;
  while (st.step()) out.push_back({st.text(0), st.text(1)});
  return out;
}

}  // namespace brimhale::storage
