#include "storage/sqlite/repositories.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kInsertMedia =
    "INSERT INTO media (name, content_type, size, property_id, uploaded_by) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr auto kFindMedia = "SELECT name, content_type, size, property_id, uploaded_by FROM media WHERE name = ?1";
}  // namespace sql

void SqliteMedia::create(const MediaFile& f) {
  auto st = db_.prepare(sql::kInsertMedia);
  st.bind(1, f.name).bind(2, f.content_type).bind(3, f.size).bind(4, f.property_id).bind(5, f.uploaded_by);
  st.run();
}

std::optional<MediaFile> SqliteMedia::find(const std::string& name) {
  auto st = db_.prepare(sql::kFindMedia);
  st.bind(1, name);
  if (!st.step()) return std::nullopt;
  return MediaFile{st.text(0), st.text(1), st.integer(2), st.text(3), st.text(4)};
}

}  // namespace brimhale::storage
