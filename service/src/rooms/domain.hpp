#pragma once

#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::rooms {

// The rules of a property's physical rooms, over one unit of work: a room
// has a type of its own property and a number unique in it (letter case
// aside).

std::vector<storage::Room> list_rooms(storage::Session& s, const std::string& property_id,
                                      const storage::RoomFilter& filter);
// `room` names its property; it gets a fresh id.
domain::Outcome<storage::Room> create_room(storage::Session& s, storage::Room room);
domain::Outcome<storage::Room> set_room_status(storage::Session& s, const std::string& property_id,
                                               const std::string& id, const std::string& status);
// Answers the room's id.
domain::Outcome<std::string> remove_room(storage::Session& s, const std::string& property_id, const std::string& id);

}  // namespace brimhale::rooms
