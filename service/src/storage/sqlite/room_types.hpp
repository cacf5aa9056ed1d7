/*
 * Declares the SQLite room type repository: paged listing with count, lookups by id or slug,
 * create and update of the type row, and separate calls for its images and cover flags, all over
 * one borrowed Connection.
 */
#pragma once

#include "storage/room_types.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteRoomTypes final : public RoomTypeRepository {
 public:
  explicit SqliteRoomTypes(Connection& db) : db_(db) {}
  std::vector<RoomType> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) override;
  std::int64_t count(const std::string& property_id) override;
  std::optional<RoomType> find(const std::string& property_id, const std::string& id) override;
  std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) override;
  void create(const RoomType& type) override;
  void update(const RoomType& type) override;
  void add_image(const RoomTypeImage& image) override;
  bool set_cover(const std::string& room_type_id, const std::string& image_id, bool is_cover) override;
  void clear_covers(const std::string& room_type_id) override;
  bool remove_image(const std::string& room_type_id, const std::string& image_id) override;

 private:
  // Borrowed; it must outlive this object and runs whatever transaction the caller opened.
  Connection& db_;
};

}  // namespace brimhale::storage
