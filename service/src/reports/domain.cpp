#include "reports/domain.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/calendar_days.hpp"

namespace brimhale::reports {
namespace {

const std::vector<std::string> kCounted{"confirmed", "checked_in", "checked_out"};

struct Share {
  std::int64_t inside = 0;  // the stay's nights inside the range
  std::int64_t nights = 0;  // all its nights
};

Share share_of(const storage::ReportStay& stay, const Range& range) {
  const auto in = common::day_number(stay.check_in_date);
  const auto out = common::day_number(stay.check_out_date);
  if (!in || !out || *out <= *in) return {};
  const auto start = std::max(*in, range.first_day);
  const auto end = std::min(*out, range.last_day + 1);
  return {std::max<std::int64_t>(0, end - start), *out - *in};
}

// What the range holds: stays wholly inside, summed by the storage, and the
// few that cross one of its edges, which count by their nights inside.
struct Window {
  std::vector<storage::ReportTotal> inner;
  std::vector<storage::ReportStay> edges;
};

Window window(storage::Session& s, const std::string& property_id, const Range& range) {
  const auto until = common::date_of(range.last_day + 1);
  return {s.reports().inner_totals(property_id, kCounted, range.from, until),
          s.reports().edge_stays(property_id, kCounted, range.from, until)};
}

// Every room type of the property, however many there are.
std::vector<storage::RoomType> all_types(storage::Session& s, const std::string& property_id) {
  return s.room_types().list(property_id, 0, s.room_types().count(property_id));
}

}  // namespace

std::int64_t pro_rata(std::int64_t amount, std::int64_t inside, std::int64_t nights) {
  if (nights <= 0 || inside <= 0) return 0;
  if (inside >= nights) return amount;
  // Twice over, so that half a hundredth rounds up without floating point.
  return (2 * amount * inside + nights) / (2 * nights);
}

std::vector<OccupancyRow> occupancy(storage::Session& s, const std::string& property_id, const Range& range) {
  const auto [inner, edges] = window(s, property_id, range);
  std::unordered_map<std::string, std::int64_t> booked;
  for (const auto& total : inner) booked[total.room_type_id] += total.room_nights;
  for (const auto& stay : edges) booked[stay.room_type_id] += share_of(stay, range).inside * stay.num_rooms;
  std::vector<OccupancyRow> out;
  for (const auto& t : all_types(s, property_id)) {
    OccupancyRow row{t.id, t.name, booked[t.id], t.total_units * range.nights(), 0};
    if (row.available_room_nights > 0) {
      row.occupancy_pct =
          std::round(static_cast<double>(row.booked_room_nights) * 1000.0 / row.available_room_nights) / 10.0;
    }
    out.push_back(row);
  }
  return out;
}

std::vector<RevenueRow> revenue(storage::Session& s, const std::string& property_id, const Range& range) {
  const auto [inner, edges] = window(s, property_id, range);
  std::unordered_map<std::string, RevenueRow> sums;
  // A stay wholly inside adds its full amounts.
  for (const auto& total : inner) {
    auto& row = sums[total.room_type_id];
    row.booked += total.subtotal;
    row.collected += total.amount_paid;
  }
  for (const auto& stay : edges) {
    const auto share = share_of(stay, range);
    if (share.inside == 0) continue;
    auto& row = sums[stay.room_type_id];
    row.booked += pro_rata(stay.subtotal, share.inside, share.nights);
    row.collected += pro_rata(stay.amount_paid, share.inside, share.nights);
  }
  std::vector<RevenueRow> out;
  for (const auto& t : all_types(s, property_id)) {
    auto row = sums[t.id];
    row.room_type_id = t.id;
    row.room_type_name = t.name;
    row.outstanding = std::max<std::int64_t>(0, row.booked - row.collected);
    out.push_back(row);
  }
  return out;
}

}  // namespace brimhale::reports
