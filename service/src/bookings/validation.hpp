#pragma once

#include <string>

#include "bookings/domain.hpp"
#include "http/router.hpp"

namespace brimhale::bookings {

// The list's filters: `status` (one of the seven), `from` and `to` (dates
// on the check-in), `search` (at most 200 characters) and `roomNumber`.
http::Checked<storage::BookingFilter> read_filter(const http::Context& ctx);
// `status`, one of the seven; whether the move is allowed is the domain's.
http::Checked<std::string> read_status(const http::Json& body);
// A walk-in: the stay, the guest, what was collected (none, cash or mpesa;
// null reads as none) and the optional party size and requests. The
// property is the caller's, set by the route.
http::Checked<WalkIn> read_walk_in(const http::Json& body);

}  // namespace brimhale::bookings
