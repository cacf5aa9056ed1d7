/*
 * Declares the SQLite gallery repository. It holds only a reference to a Connection, which must
 * outlive it.
 */
#pragma once

#include "storage/gallery.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteGallery final : public GalleryRepository {
 public:
  explicit SqliteGallery(Connection& db) : db_(db) {}
  std::vector<GalleryImage> list(const std::string& property_id, const std::optional<std::string>& category) override;
  void create(const GalleryImage& image) override;
  bool remove(const std::string& property_id, const std::string& id) override;
  void place(const std::string& property_id, const std::vector<Placement>& rows) override;

 private:
  // Not owned; every call runs its statements on this connection.
  Connection& db_;
};

}  // namespace brimhale::storage
