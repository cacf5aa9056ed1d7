/*
 * Reads and checks a report's date range from the query string; each refusal message names the
 * parameter that failed.
 */
#include "reports/validation.hpp"

#include <utility>

#include "common/calendar_days.hpp"
#include "http/json_fields.hpp"

namespace brimhale::reports {

http::Checked<Range> read_range(const http::Context& ctx) {
  const auto from = ctx.query("from");
  const auto to = ctx.query("to");
  // Both parameters go through the same checks in order, so a missing 'from' is reported before
  // anything about 'to'.
  for (const auto& [name, value] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
    if (!*value || (*value)->empty()) {
      return domain::invalid(std::string("The query parameter '") + name + "' is required (YYYY-MM-DD).");
    }
    if (!http::is_calendar_date(**value)) {
      return domain::invalid(std::string("The query parameter '") + name + "' must be a date written YYYY-MM-DD.");
    }
  }
  Range r{*from, *to, *common::day_number(*from), *common::day_number(*to)};
  if (r.last_day < r.first_day) return domain::invalid("The date 'to' must not be before 'from'.");
  // Both ends are included: first_day 10 and last_day 375 give 366 nights and pass, while last_day
  // 376 gives 367 and is refused.
  if (r.nights() > kMaxRangeNights) return domain::invalid("A report covers at most 366 days.");
  return r;
}

}  // namespace brimhale::reports
