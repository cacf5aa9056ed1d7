#pragma once

#include "http/reply.hpp"
#include "storage/cancellation_policies.hpp"
#include "storage/rate_plans.hpp"

namespace brimhale::pricing {

// A new plan's fields; whether its room type and policy belong to the
// property is checked against storage afterwards.
http::Checked<storage::RatePlan> read_new_plan(const http::Json& body);
// A new policy's fields. `isDefault` is what was asked for; the first policy
// of a property becomes its default whatever was asked.
http::Checked<storage::CancellationPolicy> read_new_policy(const http::Json& body);

}  // namespace brimhale::pricing
