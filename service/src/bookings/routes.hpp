#pragma once

#include <cstdint>
#include <functional>

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::bookings {

struct Deps {
  storage::Storage& storage;
  std::function<std::int64_t()> now;  // Unix seconds
  std::int64_t payment_hold_seconds;
};

// "/admin/bookings…": the list, one booking, status moves, room assignment,
// walk-ins and cash.
void add_booking_routes(http::Router& router, Deps deps);

}  // namespace brimhale::bookings
