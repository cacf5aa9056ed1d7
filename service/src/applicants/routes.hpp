#pragma once

#include <cstdint>
#include "common/clock.hpp"

#include "http/rate_limit.hpp"
#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::applicants {

struct RouteDeps {
  storage::Storage& storage;
  const common::Clock& clock;
  http::RateLimit& public_calls;
};

// The guest site's public "/applicants" and the staff page's "/admin/staff/pending".
void add_applicant_routes(http::Router& router, RouteDeps deps);

}  // namespace brimhale::applicants
