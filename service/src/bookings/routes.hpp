#pragma once

#include <cstdint>

#include "bookings/domain.hpp"
#include "common/clock.hpp"
#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::bookings {

struct RouteDeps {
  storage::Storage& storage;
  const common::Clock& clock;
  std::int64_t payment_hold_seconds;
  // Records what the desk collected with a walk-in (the payments module's).
  RecordCollected record_collected;
};

// "/admin/bookings…": the list, one booking, status moves, room assignment
// and walk-ins. Cash at the desk is the payments module's.
void add_booking_routes(http::Router& router, RouteDeps deps);

}  // namespace brimhale::bookings
