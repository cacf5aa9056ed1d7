#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::invites {

// "/invites/{token}" and "/invites/accept".
void add_invite_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::invites
