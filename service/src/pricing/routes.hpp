#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace brimhale::pricing {

// "/admin/rate-plans…" and "/admin/cancellation-policies…".
void add_rate_plan_routes(http::Router& router, app::Services& services);
void add_cancellation_policy_routes(http::Router& router, app::Services& services);

}  // namespace brimhale::pricing
