/*
 * Declares the SQLite room repository, which lists rooms through a RoomFilter and finds, creates,
 * restatuses and removes rooms of one property, over a Connection it borrows.
 */
#pragma once

#include "storage/rooms.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteRooms final : public RoomRepository {
 public:
  explicit SqliteRooms(Connection& db) : db_(db) {}
  std::vector<Room> list(const std::string& property_id, const RoomFilter& filter) override;
  std::optional<Room> find(const std::string& property_id, const std::string& id) override;
  bool number_taken(const std::string& property_id, const std::string& room_number) override;
  void create(const Room& room) override;
  bool set_status(const std::string& property_id, const std::string& id, const std::string& status) override;
  bool remove(const std::string& property_id, const std::string& id) override;

 private:
  // Only a reference; the owner of the connection must keep it alive.
  Connection& db_;
};

}  // namespace brimhale::storage
