#pragma once

#include <string>

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::room_types {

struct RouteDeps {
  storage::Storage& storage;
  std::string media_base;  // the service's public address, under which uploads are served
};

// "/admin/room-types…": the property's room types and their images.
void add_room_type_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::room_types
