/*
 * Records uploaded media files in the media table and finds which ones no stored image address
 * points at. unnamed_before lists records older than a given time. It then drops every name that
 * is_named finds in the event, gallery or room type image addresses, leaving the files nothing
 * refers to. remove deletes one record and reports whether it existed.
 */
#include "storage/sqlite/media.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kInsertMedia =
    "INSERT INTO media (name, content_type, size, property_id, uploaded_by, created_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr auto kFindMedia =
    "SELECT name, content_type, size, property_id, uploaded_by, created_at FROM media WHERE name = ?1";
// ?1 is "/media/<name>"; an address ends in it.
constexpr auto kIsNamed =
    "SELECT EXISTS (SELECT 1 FROM event_types WHERE substr(image_url, -length(?1)) = ?1)"
    " OR EXISTS (SELECT 1 FROM gallery_images WHERE substr(image_url, -length(?1)) = ?1)"
    " OR EXISTS (SELECT 1 FROM room_type_images WHERE substr(url, -length(?1)) = ?1)";
constexpr auto kRecordedBefore = "SELECT name FROM media WHERE created_at < ?1 ORDER BY created_at, name";
constexpr auto kDeleteMedia = "DELETE FROM media WHERE name = ?1";
}  // namespace sql

void SqliteMedia::create(const MediaFile& f) {
  // created_at is bound from the file, so the column's unixepoch() default is not used here.
  db_.change(sql::kInsertMedia, f.name, f.content_type, f.size, f.property_id, f.uploaded_by, f.created_at);
}

std::optional<MediaFile> SqliteMedia::find(const std::string& name) {
  auto st = db_.prepare(sql::kFindMedia);
  st.bind(1, name);
  if (!st.step()) return std::nullopt;
  return MediaFile{st.text(0), st.text(1), st.integer(2), st.text(3), st.text(4), st.integer(5)};
}

bool SqliteMedia::is_named(const std::string& name) {
  auto st = db_.prepare(sql::kIsNamed);
  // substr with a negative start keeps the tail. For name a.jpg, ?1 is /media/a.jpg, 12 characters
  // long, and any address whose last 12 characters equal it counts as naming the file.
  st.bind(1, "/media/" + name);
  return st.step() && st.integer(0) != 0;
}

std::vector<std::string> SqliteMedia::unnamed_before(UnixTime before) {
  std::vector<std::string> recorded;
  {
    auto st = db_.prepare(sql::kRecordedBefore);
    st.bind(1, before);
    while (st.step()) recorded.push_back(st.text(0));
  }
  // Read at start only, over a property's few hundred records at most.
  std::erase_if(recorded, [&](const auto& name) { return is_named(name); });
  return recorded;
}

bool SqliteMedia::remove(const std::string& name) {
  return db_.change(sql::kDeleteMedia, name) > 0;
}

}  // namespace brimhale::storage
