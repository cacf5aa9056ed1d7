/*
 * Reads and writes a property's gallery images in gallery_images over the shared Connection. list
 * returns them in display order, remove reports whether a row was deleted, and place rewrites
 * sort_order. Statements that take a property id match on it, so rows of another property are
 * untouched.
 */
#include "storage/sqlite/gallery.hpp"

namespace brimhale::storage {
namespace sql {
// A NULL ?2 makes the category test true for every row. Ties in sort_order fall back to rowid, so
// two images both at 0 come back in rowid order.
constexpr auto kListImages =
    "SELECT id, property_id, category, image_url, caption, sort_order FROM gallery_images"
    " WHERE property_id = ?1 AND (?2 IS NULL OR category = ?2) ORDER BY sort_order, rowid";
constexpr auto kInsertImage =
    "INSERT INTO gallery_images (id, property_id, category, image_url, caption, sort_order)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr auto kDeleteImage = "DELETE FROM gallery_images WHERE property_id = ?1 AND id = ?2";
constexpr auto kPlaceImage = "UPDATE gallery_images SET sort_order = ?3 WHERE property_id = ?1 AND id = ?2";
}  // namespace sql

std::vector<GalleryImage> SqliteGallery::list(const std::string& property_id,
                                              const std::optional<std::string>& category) {
  auto st = db_.prepare(sql::kListImages);
  st.bind(1, property_id).bind(2, category);
  std::vector<GalleryImage> out;
  while (st.step()) {
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.optional_text(4), st.integer(5)});
  }
  return out;
}

void SqliteGallery::create(const GalleryImage& i) {
  db_.change(sql::kInsertImage, i.id, i.property_id, i.category, i.image_url, i.caption, i.sort_order);
}

bool SqliteGallery::remove(const std::string& property_id, const std::string& id) {
  return db_.change(sql::kDeleteImage, property_id, id) > 0;
}

void SqliteGallery::place(const std::string& property_id, const std::vector<Placement>& rows) {
  // Runs one UPDATE per placement. An id not in this property matches no row and is skipped
  // without error.
  for (const auto& row : rows) db_.change(sql::kPlaceImage, property_id, row.id, row.sort_order);
}

}  // namespace brimhale::storage
