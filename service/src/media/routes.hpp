#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::media {

// "/admin/media/upload", and the uploaded files under "/media/{name}".
void add_media_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::media
