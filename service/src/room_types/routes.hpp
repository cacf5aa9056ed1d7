#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::room_types {

// "/admin/room-types…": the property's room types and their images.
void add_room_type_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::room_types
