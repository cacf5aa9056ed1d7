#pragma once

#include <string>

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::content {

struct RouteDeps {
  storage::Storage& storage;
  std::string media_base;  // the service's public address, under which uploads are served
};

// "/admin/offers…", "/admin/event-types…" and "/admin/gallery…".
void add_content_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::content
