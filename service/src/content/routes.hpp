/*
 * Holds what the content routes share: the storage, by reference, and the upload settings, by
 * value.
 */
#pragma once

#include <string>

#include "http/router.hpp"
#include "media/domain.hpp"
#include "storage/storage.hpp"

namespace brimhale::content {

struct RouteDeps {
  storage::Storage& storage;
  media::Uploads uploads;
};

// "/admin/offers…", "/admin/event-types…" and "/admin/gallery…".
void add_content_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::content
