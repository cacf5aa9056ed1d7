/*
 * Declares the booking-to-JSON conversion that the booking routes use.
 */
#pragma once

#include "http/reply.hpp"
#include "storage/bookings.hpp"

namespace brimhale::bookings {

http::Json to_json(const storage::Booking& b);

}  // namespace brimhale::bookings
