/*
 * Stores event types through a shared Connection. Listing returns a property's types in
 * sort_order, with insertion order breaking ties. Create inserts all nine fields by position, and
 * place rewrites sort_order one row at a time. Every write goes through Connection::change, so
 * prepared statements are reused from the connection's cache.
 */
#include "storage/sqlite/event_types.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kListTypes =
    "SELECT id, property_id, title, description, capacity, slug, icon, image_url, sort_order FROM event_types"
    " WHERE property_id = ?1 ORDER BY sort_order, rowid";
constexpr auto kFindSlug = "SELECT id FROM event_types WHERE property_id = ?1 AND slug = ?2";
constexpr auto kInsertType =
    "INSERT INTO event_types (id, property_id, title, description, capacity, slug, icon, image_url, sort_order)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr auto kDeleteType = "DELETE FROM event_types WHERE property_id = ?1 AND id = ?2";
// The parameter numbers follow change's argument order (property, id, order), not the order in
// which they appear in this text.
constexpr auto kPlaceType = "UPDATE event_types SET sort_order = ?3 WHERE property_id = ?1 AND id = ?2";
}  // namespace sql

std::vector<EventType> SqliteEventTypes::list(const std::string& property_id) {
  auto st = db_.prepare(sql::kListTypes);
  st.bind(1, property_id);
  std::vector<EventType> out;
  while (st.step()) {
    // The initialiser order must match the SELECT column order; column 4, capacity, is read with
    // text like its neighbours.
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6), st.text(7),
                   st.integer(8)});
  }
  return out;
}

std::optional<std::string> SqliteEventTypes::find_slug(const std::string& property_id, const std::string& slug) {
  auto st = db_.prepare(sql::kFindSlug);
  st.bind(1, property_id).bind(2, slug);
  // A slug not in use for this property gives nullopt; only the id is returned.
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void SqliteEventTypes::create(const EventType& t) {
  // The arguments must follow ?1 to ?9 in kInsertType, because change binds them by position.
  db_.change(sql::kInsertType, t.id, t.property_id, t.title, t.description, t.capacity, t.slug, t.icon, t.image_url,
             t.sort_order);
}

bool SqliteEventTypes::remove(const std::string& property_id, const std::string& id) {
  return db_.change(sql::kDeleteType, property_id, id) > 0;
}

void SqliteEventTypes::place(const std::string& property_id, const std::vector<Placement>& rows) {
  // Each row runs as its own statement with no transaction opened here; an id outside this
  // property updates nothing, and that count is ignored.
  for (const auto& row : rows) db_.change(sql::kPlaceType, property_id, row.id, row.sort_order);
}

}  // namespace brimhale::storage
