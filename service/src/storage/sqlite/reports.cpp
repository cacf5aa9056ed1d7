#include "storage/sqlite/reports.hpp"

#include <string_view>

namespace brimhale::storage {
namespace sql {
// The statuses are the numbered parameters from ?4 on. How far before a day
// a stay that reaches it may have begun: the longest stay ever written with
// one of the statuses, which the triggers keep in booking_stats.
#define LONGEST_BEFORE(day)                                                        \
  "date(" day                                                                      \
  ", printf('-%d days', (SELECT COALESCE(MAX(longest_stay), 0) FROM booking_stats" \
  " WHERE property_id = ?1 AND status IN ({statuses}))))"
// Those that arrive inside the range and leave after its end: no earlier
// than the longest stay before its end (one bound, so the index is read from there).
#define LEAVING_AFTER                                                                                              \
  " FROM bookings WHERE property_id = ?1 AND status IN ({statuses}) AND check_in_date >= MAX(?2, " LONGEST_BEFORE( \
      "?3") ") AND check_in_date < ?3 AND check_out_date > ?3"
// Every arrival inside the range from the kept totals (a few rows per day),
// less those that leave after its end.
constexpr auto kInnerTotals =
    "SELECT room_type_id, SUM(room_nights), SUM(subtotal), SUM(amount_paid) FROM ("
    " SELECT room_type_id, bookings, room_nights, subtotal, amount_paid FROM booking_arrival_totals"
    " WHERE property_id = ?1 AND status IN ({statuses}) AND check_in_date >= ?2 AND check_in_date < ?3"
    " UNION ALL SELECT room_type_id, -1,"
    " -CAST(julianday(check_out_date) - julianday(check_in_date) AS INTEGER) * num_rooms, -subtotal,"
    " -amount_paid" LEAVING_AFTER ") GROUP BY room_type_id HAVING SUM(bookings) > 0";
// Those that arrive before the range and leave after its first night, then
// those that leave after its end.
constexpr auto kEdgeStays =
    "SELECT room_type_id, check_in_date, check_out_date, num_rooms, subtotal, amount_paid FROM bookings"
    " WHERE property_id = ?1 AND status IN ({statuses}) AND check_in_date < ?2 AND check_out_date > ?2"
    " AND check_in_date >= " LONGEST_BEFORE("?2")
    " UNION ALL SELECT room_type_id, check_in_date, check_out_date, num_rooms, subtotal, amount_paid" LEAVING_AFTER;
#undef LEAVING_AFTER
#undef LONGEST_BEFORE
}  // namespace sql

namespace {

// `sql` with each "{statuses}" made the parameters ?4, ?5… (one per status),
// bound with the property, `from` and `until` as ?1 to ?3.
Statement prepare_window(Connection& db, std::string sql, const std::string& property_id,
                         const std::vector<std::string>& statuses, const std::string& from, const std::string& until) {
  std::string numbered;
  for (size_t i = 0; i < statuses.size(); ++i) numbered += (i ? ", ?" : "?") + std::to_string(4 + i);
  static constexpr std::string_view kMark = "{statuses}";
  for (auto at = sql.find(kMark); at != std::string::npos; at = sql.find(kMark, at + numbered.size())) {
    sql.replace(at, kMark.size(), numbered);
  }
  auto st = db.prepare(sql);
  st.bind(1, property_id).bind(2, from).bind(3, until);
  for (size_t i = 0; i < statuses.size(); ++i) st.bind(static_cast<int>(4 + i), statuses[i]);
  return st;
}

}  // namespace

std::vector<ReportTotal> SqliteReports::inner_totals(const std::string& property_id,
                                                     const std::vector<std::string>& statuses, const std::string& from,
                                                     const std::string& until) {
  auto st = prepare_window(db_, sql::kInnerTotals, property_id, statuses, from, until);
  std::vector<ReportTotal> out;
  while (st.step()) out.push_back({st.text(0), st.integer(1), st.integer(2), st.integer(3)});
  return out;
}

std::vector<ReportStay> SqliteReports::edge_stays(const std::string& property_id,
                                                  const std::vector<std::string>& statuses, const std::string& from,
                                                  const std::string& until) {
  auto st = prepare_window(db_, sql::kEdgeStays, property_id, statuses, from, until);
  std::vector<ReportStay> out;
  while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4), st.integer(5)});
  return out;
}

}  // namespace brimhale::storage
