#pragma once

#include <string>

#include "http/router.hpp"
#include "media/domain.hpp"
#include "storage/storage.hpp"

namespace brimhale::room_types {

struct RouteDeps {
  storage::Storage& storage;
  media::Uploads uploads;
};

// "/admin/room-types…": the property's room types and their images.
void add_room_type_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::room_types
