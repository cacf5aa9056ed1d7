/*
 * Carries out the room rules inside one storage session. Each function reads or changes rooms
 * through the session's repositories and answers either a value or a domain refusal, which the
 * route turns into a reply.
 */
#include "rooms/domain.hpp"

#include "common/crypto.hpp"

namespace brimhale::rooms {
namespace {

domain::Refusal no_such_room() {
  return domain::not_found("This room does not exist.");
}

}  // namespace

std::vector<storage::Room> list_rooms(storage::Session& s, const std::string& property_id,
                                      const storage::RoomFilter& filter) {
  return s.rooms().list(property_id, filter);
}

domain::Outcome<storage::Room> create_room(storage::Session& s, storage::Room room) {
  // The id is set before the checks, so the room that is stored and the room that is returned
  // carry the same id.
  room.id = common::random_uuid();
  if (!s.room_types().find(room.property_id, room.room_type_id)) {
    return domain::invalid("The field 'roomTypeId' must name a room type of this property.");
  }
  // This check comes after the type check, so a body with both an unknown type and a taken number
  // is refused as invalid, not as a conflict.
  if (s.rooms().number_taken(room.property_id, room.room_number)) {
    return domain::conflict("Room number \"" + room.room_number + "\" already exists in this property.");
  }
  s.rooms().create(room);
  return room;
}

domain::Outcome<storage::Room> set_room_status(storage::Session& s, const std::string& property_id,
                                               const std::string& id, const std::string& status) {
  // set_status answers false for an id that has no room in this property. On success the room is
  // read back, so the reply shows its stored state.
  if (!s.rooms().set_status(property_id, id, status)) return no_such_room();
  return *s.rooms().find(property_id, id);
}

domain::Outcome<std::string> remove_room(storage::Session& s, const std::string& property_id, const std::string& id) {
  if (!s.rooms().remove(property_id, id)) return no_such_room();
  return id;
}

}  // namespace brimhale::rooms
