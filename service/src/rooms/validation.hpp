#pragma once

#include <string>

#include "http/reply.hpp"
#include "storage/rooms.hpp"

namespace brimhale::rooms {

bool is_room_status(const std::string& text);
// `status`, one of "active", "maintenance" and "out_of_service".
http::Checked<std::string> read_status(const http::Json& body);
// A new room: `roomTypeId` and `roomNumber` required, `floor` optional (blank
// reads as none). Whether the type belongs to the property is checked later.
http::Checked<storage::Room> read_new_room(const http::Json& body);

}  // namespace brimhale::rooms
