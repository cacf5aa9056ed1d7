#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimhale::bookings {

// What pricing needs of a rate plan; the span covers both its dates.
struct PlanSpan {
  std::string valid_from;
  std::string valid_to;
  std::int64_t price = 0;  // hundredths, per night
  bool active = true;
  std::optional<std::string> policy_id;
};

// The plan that prices one night: among the active plans covering it, the
// one listed last (the newest, since plans are listed oldest first).
const PlanSpan* plan_for_night(const std::vector<PlanSpan>& plans, std::string_view night);

// Sum over the nights of the plan's price, else the room type's base price.
std::int64_t stay_subtotal(const std::vector<PlanSpan>& plans, std::int64_t base_price, std::string_view check_in,
                           std::string_view check_out);

// What a payment prompt asks for, by its amount type; nullopt for an unknown
// type. "deposit" is the deposit less what is paid; "balance" and "full" are
// both what is still owed (the same once anything has been paid).
std::optional<std::int64_t> amount_for(std::string_view amount_type, std::int64_t subtotal, std::int64_t deposit,
                                       std::int64_t paid);

}  // namespace brimhale::bookings
