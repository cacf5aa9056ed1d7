#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::auth {

// "/auth/login" and "/auth/refresh".
void add_auth_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::auth
