/*
 * Converts "YYYY-MM-DD" text to a count of days and back using only integer arithmetic, so a
 * stay's nights can be listed by stepping one day at a time. day_number checks the text's shape
 * and the month's length before converting, date_of is its inverse, and nights joins the two.
 */
#include "common/calendar_days.hpp"

#include <charconv>
#include <cstdio>

namespace brimhale::common {
namespace {

// Howard Hinnant's civil-calendar conversions.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at a year's end and January and February
  // belong to the year before. Tracing 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
  // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int read_number(std::string_view s) {
  int v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text that is not wholly digits, such as " 7" or "1a", gives -1, and every range check in
  // day_number rejects that.
  return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

}  // namespace

std::optional<std::int64_t> day_number(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const int y = read_number(date.substr(0, 4));
  const int m = read_number(date.substr(5, 2));
  const int d = read_number(date.substr(8, 2));
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int month_days = kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0);
  // An impossible date is refused rather than rolled over: "2023-02-29" gives nullopt, not the
  // first of March.
  if (d > month_days) return std::nullopt;
  return days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::string date_of(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

std::vector<std::string> nights(std::string_view check_in, std::string_view check_out) {
  const auto from = day_number(check_in);
  const auto to = day_number(check_out);
  std::vector<std::string> out;
  if (!from || !to) return out;
  // From "2024-03-10" to "2024-03-12" this yields "2024-03-10" and "2024-03-11".
  for (auto day = *from; day < *to; ++day) out.push_back(date_of(day));
  return out;
}

}  // namespace brimhale::common
