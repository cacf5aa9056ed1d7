#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimhale::bookings {

// Every status, in the order they are always listed.
const std::vector<std::string_view>& all_statuses();
bool is_status(std::string_view status);

// The statuses staff may move a booking to from `status`, in order; empty for
// the final ones and for anything that is not a status. "expired" is in no
// list: only the service's payment-hold rule sets it.
const std::vector<std::string_view>& next_statuses(std::string_view status);
bool may_move(std::string_view from, std::string_view to);
std::string move_refusal(std::string_view from, std::string_view to);

// Whether `status` is final: a status nothing follows ("checked_out",
// "cancelled", "no_show", "expired"). Such a booking gets no room.
bool is_final(std::string_view status);

}  // namespace brimhale::bookings
