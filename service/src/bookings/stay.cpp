/*
 * Prices stays from rate plan spans: picks the plan for a night, sums a stay's nights, and works
 * out what a payment type asks for.
 */
#include "bookings/stay.hpp"

#include <algorithm>

#include "common/calendar_days.hpp"

namespace brimhale::bookings {

const PlanSpan* plan_for_night(const std::vector<PlanSpan>& plans, std::string_view night) {
  const PlanSpan* chosen = nullptr;
  // Dates "YYYY-MM-DD" compare as text in calendar order.
  for (const auto& plan : plans) {
    // Later matches overwrite earlier ones, so the last active covering plan wins. Both end dates
    // count as covered.
    if (plan.active && plan.valid_from <= night && night <= plan.valid_to) chosen = &plan;
  }
  return chosen;
}

std::int64_t stay_subtotal(const std::vector<PlanSpan>& plans, std::int64_t base_price, std::string_view check_in,
                           std::string_view check_out) {
  std::int64_t total = 0;
  for (const auto& night : common::nights(check_in, check_out)) {
    const auto* plan = plan_for_night(plans, night);
    total += plan ? plan->price : base_price;
  }
  return total;
}

std::optional<std::int64_t> amount_for(std::string_view amount_type, std::int64_t subtotal, std::int64_t deposit,
                                       std::int64_t paid) {
  const auto owed = std::max<std::int64_t>(0, subtotal - paid);
  // For example, with subtotal 10000, deposit 3000 and 1000 paid, owed is 9000 and deposit asks
  // 2000. With 3500 paid, deposit asks 0.
  if (amount_type == "deposit") return std::clamp<std::int64_t>(deposit - paid, 0, owed);
  if (amount_type == "balance" || amount_type == "full") return owed;
  return std::nullopt;
}

}  // namespace brimhale::bookings
