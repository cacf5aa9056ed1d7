#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/storage.hpp"

namespace brimhale::reports {

// A range of nights: each date from `from` to `to`, both included.
struct Range {
  std::string from;
  std::string to;
  std::int64_t first_day = 0;  // day numbers
  std::int64_t last_day = 0;
  std::int64_t nights() const { return last_day - first_day + 1; }
};
inline constexpr std::int64_t kMaxRangeNights = 366;

struct OccupancyRow {
  std::string room_type_id;
  std::string room_type_name;
  std::int64_t booked_room_nights = 0;
  std::int64_t available_room_nights = 0;
  double occupancy_pct = 0;  // one decimal
};

struct RevenueRow {
  std::string room_type_id;
  std::string room_type_name;
  std::int64_t booked = 0;  // hundredths
  std::int64_t collected = 0;
  std::int64_t outstanding = 0;
};

// One row per room type of the property, active or not, in the order the
// types were created. Counted: bookings "confirmed", "checked_in" or
// "checked_out", by their nights inside the range.
std::vector<OccupancyRow> occupancy(storage::Session& s, const std::string& property_id, const Range& range);
std::vector<RevenueRow> revenue(storage::Session& s, const std::string& property_id, const Range& range);

// A booking's share of an amount for `inside` of its `nights` nights:
// amount × inside / nights, half a hundredth rounded up.
std::int64_t pro_rata(std::int64_t amount, std::int64_t inside, std::int64_t nights);

}  // namespace brimhale::reports
