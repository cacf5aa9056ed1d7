#pragma once

#include "http/reply.hpp"
#include "storage/cancellation_policies.hpp"
#include "storage/rate_plans.hpp"

namespace brimhale::pricing {

http::Json to_json(const storage::RatePlan& plan);
// Each tier with its one cutoff key, `days_before` or `hours_before`.
http::Json to_json(const storage::CancellationPolicy& policy);

}  // namespace brimhale::pricing
