#pragma once

#include <cstdint>
#include "common/clock.hpp"

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::bookings {

struct RouteDeps {
  storage::Storage& storage;
  const common::Clock& clock;
  std::int64_t payment_hold_seconds;
};

// "/admin/bookings…": the list, one booking, status moves, room assignment,
// walk-ins and cash.
void add_booking_routes(http::Router& router, RouteDeps deps);

}  // namespace brimhale::bookings
