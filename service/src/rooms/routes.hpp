#pragma once

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::rooms {

// "/admin/rooms…": the property's physical rooms.
void add_room_routes(http::Router& router, storage::Storage& storage);

}  // namespace brimhale::rooms
