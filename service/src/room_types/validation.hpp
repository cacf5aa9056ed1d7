#pragma once

#include "http/reply.hpp"
#include "storage/room_types.hpp"

namespace brimhale::room_types {

// Applies a room-type body to `type`. On creation every required field must
// be there; on a change only the fields sent are read, and `isActive` too.
// `currency`, `images` and unknown fields are ignored.
http::Checked<storage::RoomType> apply_body(const http::Json& body, storage::RoomType type, bool creating);

}  // namespace brimhale::room_types
