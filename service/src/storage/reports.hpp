#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brimhale::storage {

// What the reports read of one booking whose stay overlaps a range.
struct ReportStay {
  std::string room_type_id;
  std::string check_in_date;
  std::string check_out_date;
  std::int64_t num_rooms = 1;
  std::int64_t subtotal = 0;
  std::int64_t amount_paid = 0;
};

// The sums over the stays of one room type that lie wholly inside a range.
struct ReportTotal {
  std::string room_type_id;
  std::int64_t room_nights = 0;  // nights × rooms
  std::int64_t subtotal = 0;
  std::int64_t amount_paid = 0;
};

// Bookings of the property in one of the statuses whose stay has a night in
// [from, until): check-in before `until`, check-out after `from`. Stays are
// at most 366 nights, which backends may rely on.
class ReportRepository {
 public:
  virtual ~ReportRepository() = default;
  // Those whose every night is inside, summed per room type (types without
  // such a stay are left out).
  virtual std::vector<ReportTotal> inner_totals(const std::string& property_id,
                                                const std::vector<std::string>& statuses, const std::string& from,
                                                const std::string& until) = 0;
  // Those with nights both inside and outside, one by one.
  virtual std::vector<ReportStay> edge_stays(const std::string& property_id, const std::vector<std::string>& statuses,
                                             const std::string& from, const std::string& until) = 0;
};

}  // namespace brimhale::storage
