#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// The property's rooms. Every call names the property, so a record of another
// property is simply not found.

struct Room {
  std::string id;
  std::string property_id;
  std::string room_type_id;
  std::string room_number;
  std::optional<std::string> floor;
  std::string status;
};

struct RoomFilter {
  std::optional<std::string> room_type_id;
  std::optional<std::string> status;
};

class RoomRepository {
 public:
  virtual ~RoomRepository() = default;
  // In the order they were created.
  virtual std::vector<Room> list(const std::string& property_id, const RoomFilter& filter) = 0;
  virtual std::optional<Room> find(const std::string& property_id, const std::string& id) = 0;
  // Room numbers compare without regard to (ASCII) letter case: "12a" is
  // taken once "12A" exists.
  virtual bool number_taken(const std::string& property_id, const std::string& room_number) = 0;
  // Throws Error{Conflict} when the number is taken, letter case aside, or
  // the room type does not exist.
  virtual void create(const Room& room) = 0;
  // False when the property holds no such room.
  virtual bool set_status(const std::string& property_id, const std::string& id, const std::string& status) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
};

}  // namespace brimhale::storage
