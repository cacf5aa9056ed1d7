#pragma once

#include "http/reply.hpp"
#include "storage/inventory.hpp"

namespace brimhale::room_types {

http::Json to_json(const storage::RoomType& type);
http::Json to_json(const storage::RoomTypeImage& image);

}  // namespace brimhale::room_types
