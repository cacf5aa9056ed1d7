/*
 * Checks room request bodies before storage is touched: status text against the fixed list of
 * three, and a new room's fields with their length limits.
 */
#include "rooms/validation.hpp"

#include <array>
#include <string_view>

#include "http/json_fields.hpp"

namespace brimhale::rooms {
namespace {
constexpr std::array<std::string_view, 3> kStatuses{"active", "maintenance", "out_of_service"};
}  // namespace

bool is_room_status(const std::string& text) {
  for (const auto s : kStatuses) {
    if (text == s) return true;
  }
  return false;
}

http::Checked<std::string> read_status(const http::Json& body) {
  // Whatever required_text refuses is returned as it is. Only text it accepts is compared against
  // the list.
  auto status = http::required_text(body, "status", 20);
  if (!status) return status;
  if (!is_room_status(*status)) {
    return domain::invalid("The field 'status' must be one of active, maintenance or out_of_service.");
  }
  return status;
}

http::Checked<storage::Room> read_new_room(const http::Json& body) {
  storage::Room room;
  auto type = http::required_text(body, "roomTypeId", 100);
  if (!type) return type.refusal();
  room.room_type_id = *type;
  auto number = http::required_text(body, "roomNumber", 20);
  if (!number) return number.refusal();
  room.room_number = *number;
  auto floor = http::optional_text(body, "floor", 20);
  if (!floor) return floor.refusal();
  room.floor = *floor;
  // Every new room starts active; the body cannot set its status.
  room.status = "active";
  return room;
}

}  // namespace brimhale::rooms
