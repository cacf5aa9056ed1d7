/*
 * Stores rooms per property in SQLite; every query is scoped by property_id, so an id from another
 * property finds or changes nothing. list applies the optional type and status filters in SQL, and
 * the mutating calls use a changed-row count to report whether the room existed.
 */
#include "storage/sqlite/rooms.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kRoomColumns = "SELECT id, property_id, room_type_id, room_number, floor, status FROM rooms ";
// An unset filter is bound as NULL and matches every row.
constexpr auto kListRooms =
    "WHERE property_id = ?1 AND (?2 IS NULL OR room_type_id = ?2) AND (?3 IS NULL OR status = ?3) ORDER BY rowid";
constexpr auto kFindRoom = "WHERE property_id = ?1 AND id = ?2";
// Room numbers are checked only within one property; the same number may exist in another.
constexpr auto kNumberTaken = "SELECT 1 FROM rooms WHERE property_id = ?1 AND room_number = ?2";
constexpr auto kInsertRoom =
    "INSERT INTO rooms (id, property_id, room_type_id, room_number, floor, status) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr auto kSetStatus = "UPDATE rooms SET status = ?3 WHERE property_id = ?1 AND id = ?2";
constexpr auto kDeleteRoom = "DELETE FROM rooms WHERE property_id = ?1 AND id = ?2";
}  // namespace sql

namespace {
Room room_row(const Statement& st) {
  // floor is the one nullable column and comes back as an empty optional when NULL.
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.optional_text(4), st.text(5)};
}
}  // namespace

std::vector<Room> SqliteRooms::list(const std::string& property_id, const RoomFilter& filter) {
  auto st = db_.prepare(std::string(sql::kRoomColumns) + sql::kListRooms);
  // Empty optionals bind as NULL, so e.g. a status filter alone, with no type, lists every room of
  // that status.
  st.bind(1, property_id).bind(2, filter.room_type_id).bind(3, filter.status);
  std::vector<Room> out;
  while (st.step()) out.push_back(room_row(st));
  return out;
}

std::optional<Room> SqliteRooms::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kRoomColumns) + sql::kFindRoom);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return room_row(st);
}

bool SqliteRooms::number_taken(const std::string& property_id, const std::string& room_number) {
  auto st = db_.prepare(sql::kNumberTaken);
  st.bind(1, property_id).bind(2, room_number);
  // True as soon as one matching row exists; no further rows are read.
  return st.step();
}

void SqliteRooms::create(const Room& r) {
  auto st = db_.prepare(sql::kInsertRoom);
  st.bind(1, r.id).bind(2, r.property_id).bind(3, r.room_type_id).bind(4, r.room_number).bind(5, r.floor);
  st.bind(6, r.status);
  st.run();
}

bool SqliteRooms::set_status(const std::string& property_id, const std::string& id, const std::string& status) {
  // False when no room of this property has the id; the status value itself is not checked here.
  return db_.change(sql::kSetStatus, property_id, id, status) > 0;
}

bool SqliteRooms::remove(const std::string& property_id, const std::string& id) {
  return db_.change(sql::kDeleteRoom, property_id, id) > 0;
}

}  // namespace brimhale::storage
