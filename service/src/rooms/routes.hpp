#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::rooms {

// "/admin/rooms…": the property's physical rooms.
void add_room_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::rooms
