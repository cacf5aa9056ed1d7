/*
 * Maps room types and their images between SQLite rows and RoomType values. Listing runs two
 * queries: one for a page of types, and one for the images of the same page, chosen by the same
 * ORDER BY rowid LIMIT/OFFSET subquery. It then attaches the images through a map from id to the
 * type in the result vector. Attributes live in one JSON text column, written by attributes_text
 * and read back tolerantly by attributes_of; the currency is read from the owning property, not
 * stored per type.
 */
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "storage/sqlite/room_types.hpp"

namespace brimhale::storage {
namespace sql {
// The trailing space lets each WHERE suffix be appended; the column order here is the index order
// type_row reads.
constexpr auto kTypeColumns =
    "SELECT t.id, t.property_id, t.slug, t.name, t.description, t.bed_type, t.bed_configuration, t.max_adults,"
    " t.max_children, t.total_units, t.base_price, p.currency, t.is_active, t.attributes"
    " FROM room_types t JOIN properties p ON p.id = t.property_id ";
// Ordering by rowid keeps pages stable in insertion order; ?2 is the limit and ?3 the offset.
constexpr auto kListTypes = "WHERE t.property_id = ?1 ORDER BY t.rowid LIMIT ?2 OFFSET ?3";
constexpr auto kFindType = "WHERE t.property_id = ?1 AND t.id = ?2";
constexpr auto kCountTypes = "SELECT COUNT(*) FROM room_types WHERE property_id = ?1";
constexpr auto kFindSlug = "SELECT id FROM room_types WHERE property_id = ?1 AND slug = ?2";
constexpr auto kInsertType =
    "INSERT INTO room_types (id, property_id, slug, name, description, bed_type, bed_configuration, max_adults,"
    " max_children, total_units, base_price, is_active, attributes)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
// id and property_id appear only in WHERE, so an update can never move a type to another property;
// a wrong pair changes nothing and reports nothing.
constexpr auto kUpdateType =
    "UPDATE room_types SET slug = ?3, name = ?4, description = ?5, bed_type = ?6, bed_configuration = ?7,"
    " max_adults = ?8, max_children = ?9, total_units = ?10, base_price = ?11, is_active = ?12, attributes = ?13"
    " WHERE id = ?1 AND property_id = ?2";

constexpr auto kImageColumns = "SELECT id, room_type_id, url, is_cover FROM room_type_images ";
constexpr auto kImagesOfType = "WHERE room_type_id = ?1 ORDER BY rowid";
// Must select the same types as kListTypes with the same bounds, or a page could miss images or
// fetch them for types it does not list.
constexpr auto kImagesOfPage =
    "WHERE room_type_id IN (SELECT id FROM room_types WHERE property_id = ?1 ORDER BY rowid LIMIT ?2 OFFSET ?3)"
    " ORDER BY rowid";
constexpr auto kInsertImage = "INSERT INTO room_type_images (id, room_type_id, url, is_cover) VALUES (?1, ?2, ?3, ?4)";
constexpr auto kSetCover = "UPDATE room_type_images SET is_cover = ?3 WHERE room_type_id = ?1 AND id = ?2";
constexpr auto kClearCovers = "UPDATE room_type_images SET is_cover = 0 WHERE room_type_id = ?1";
constexpr auto kDeleteImage = "DELETE FROM room_type_images WHERE room_type_id = ?1 AND id = ?2";
}  // namespace sql

namespace {

std::optional<std::string> attributes_text(const std::optional<RoomTypeAttributes>& a) {
  if (!a) return std::nullopt;
  // Only tagline and amenities are kept; absent attributes store NULL, not an empty object.
  return nlohmann::json{{"tagline", a->tagline}, {"amenities", a->amenities}}.dump();
}

std::optional<RoomTypeAttributes> attributes_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Parsing with exceptions off yields a discarded value on malformed text, which is not an
  // object, so bad JSON reads as no attributes instead of failing the query.
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  RoomTypeAttributes a;
  // Missing or wrongly typed fields keep their defaults; e.g. {"tagline":5,"amenities":["wifi",3]}
  // gives the default tagline and amenities ["wifi"].
  if (const auto t = doc.find("tagline"); t != doc.end() && t->is_string()) a.tagline = t->get<std::string>();
  if (const auto list = doc.find("amenities"); list != doc.end() && list->is_array()) {
    for (const auto& item : *list) {
      if (item.is_string()) a.amenities.push_back(item.get<std::string>());
    }
  }
  return a;
}

RoomType type_row(const Statement& st) {
  RoomType t;
  t.id = st.text(0);
  t.property_id = st.text(1);
  t.slug = st.text(2);
  t.name = st.text(3);
  t.description = st.optional_text(4);
  t.bed_type = st.optional_text(5);
  t.bed_configuration = st.optional_text(6);
  t.max_adults = st.integer(7);
  t.max_children = st.integer(8);
  t.total_units = st.integer(9);
  t.base_price = st.integer(10);
  t.currency = st.text(11);
  t.is_active = st.integer(12) != 0;
  t.attributes = attributes_of(st.optional_text(13));
  return t;
}

RoomTypeImage image_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.integer(3) != 0};
}

// Binds all 13 parameters; insert and update share it because their placeholders use the same
// numbers.
void bind_fields(Statement& st, const RoomType& t) {
  st.bind(1, t.id).bind(2, t.property_id).bind(3, t.slug).bind(4, t.name).bind(5, t.description);
  st.bind(6, t.bed_type).bind(7, t.bed_configuration).bind(8, t.max_adults).bind(9, t.max_children);
  st.bind(10, t.total_units).bind(11, t.base_price).bind(12, std::int64_t{t.is_active ? 1 : 0});
  st.bind(13, attributes_text(t.attributes));
}

}  // namespace

std::vector<RoomType> SqliteRoomTypes::list(const std::string& property_id, std::int64_t offset, std::int64_t limit) {
  auto st = db_.prepare(std::string(sql::kTypeColumns) + sql::kListTypes);
  // Passed in as (offset, limit) but bound as ?2 limit and ?3 offset to match the SQL.
  st.bind(1, property_id).bind(2, limit).bind(3, offset);
  std::vector<RoomType> out;
  while (st.step()) out.push_back(type_row(st));

  auto images = db_.prepare(std::string(sql::kImageColumns) + sql::kImagesOfPage);
  images.bind(1, property_id).bind(2, limit).bind(3, offset);
  std::unordered_map<std::string, RoomType*> by_id;
  // Pointers into out stay valid because out is not resized after this point.
  for (auto& t : out) by_id.emplace(t.id, &t);
  while (images.step()) {
    auto image = image_row(images);
    if (const auto it = by_id.find(image.room_type_id); it != by_id.end())
      it->second->images.push_back(std::move(image));
  }
  return out;
}

std::int64_t SqliteRoomTypes::count(const std::string& property_id) {
  auto st = db_.prepare(sql::kCountTypes);
  st.bind(1, property_id);
  st.step();
  // Counts every type of the property, active or not; COUNT always yields one row.
  return st.integer(0);
}

std::optional<RoomType> SqliteRoomTypes::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kTypeColumns) + sql::kFindType);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  auto type = type_row(st);
  auto images = db_.prepare(std::string(sql::kImageColumns) + sql::kImagesOfType);
  images.bind(1, id);
  while (images.step()) type.images.push_back(image_row(images));
  return type;
}

std::optional<std::string> SqliteRoomTypes::find_slug(const std::string& property_id, const std::string& slug) {
  auto st = db_.prepare(sql::kFindSlug);
  st.bind(1, property_id).bind(2, slug);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void SqliteRoomTypes::create(const RoomType& type) {
  auto st = db_.prepare(sql::kInsertType);
  bind_fields(st, type);
  st.run();
}

void SqliteRoomTypes::update(const RoomType& type) {
  auto st = db_.prepare(sql::kUpdateType);
  bind_fields(st, type);
  st.run();
}

void SqliteRoomTypes::add_image(const RoomTypeImage& image) {
  auto st = db_.prepare(sql::kInsertImage);
  st.bind(1, image.id).bind(2, image.room_type_id).bind(3, image.url).bind(4, std::int64_t{image.is_cover ? 1 : 0});
  st.run();
}

bool SqliteRoomTypes::set_cover(const std::string& room_type_id, const std::string& image_id, bool is_cover) {
  // True when a row matched; an image id of another room type matches nothing.
  return db_.change(sql::kSetCover, room_type_id, image_id, std::int64_t{is_cover ? 1 : 0}) > 0;
}

void SqliteRoomTypes::clear_covers(const std::string& room_type_id) {
  auto st = db_.prepare(sql::kClearCovers);
  st.bind(1, room_type_id);
  st.run();
}

bool SqliteRoomTypes::remove_image(const std::string& room_type_id, const std::string& image_id) {
  return db_.change(sql::kDeleteImage, room_type_id, image_id) > 0;
}

}  // namespace brimhale::storage
