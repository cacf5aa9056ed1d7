/*
 * Declares the two route registrars, each adding its endpoints to the router against the given
 * storage.
 */
#pragma once

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::pricing {

// "/admin/rate-plans…" and "/admin/cancellation-policies…".
void add_rate_plan_routes(http::Router& router, storage::Storage& storage);
void add_cancellation_policy_routes(http::Router& router, storage::Storage& storage);

}  // namespace brimhale::pricing
