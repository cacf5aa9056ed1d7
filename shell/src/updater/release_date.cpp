/*
 * Parses and writes RFC 3339 timestamps field by field, using a small cursor over the text and
 * checking ranges along the way, including month lengths and leap years. Parsing reads the date,
 * the time, an optional fraction and the offset in a fixed order. It then rejects any trailing
 * text and checks that a second of 60 falls at 23:59 UTC. Formatting writes the same form back.
 */
#include "updater/release_date.hpp"

#include <cstdio>

namespace brimhale::updater {
namespace {

// A forward-only cursor: each read either consumes exactly what it matched or leaves the position
// where it was.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool digits(std::size_t count, int& out) {
    if (pos_ + count > text_.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    out = value;
    return true;
  }
  bool literal(char expected) {
    // For a letter the lowercase form is also accepted (expected + 32, so 'T' also matches 't');
    // '-' and ':' lie below 'A' and match only themselves.
    if (pos_ < text_.size() && (text_[pos_] == expected || (expected >= 'A' && text_[pos_] == expected + 32))) {
      ++pos_;
      return true;
    }
    return false;
  }
  [[nodiscard]] char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip() { ++pos_; }
  [[nodiscard]] bool done() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be within 1 to 12, as parse_rfc3339 checks before calling; February
  // 1900 has 28 days, while February 2000 has 29.
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

Result<ReleaseDate> parse_rfc3339(std::string_view text) {
  Reader r(text);
  ReleaseDate d;
  if (!r.digits(4, d.year) || !r.literal('-')) return Failure{"the year could not be parsed"};
  if (!r.digits(2, d.month) || d.month < 1 || d.month > 12 || !r.literal('-')) {
    return Failure{"the month could not be parsed"};
  }
  if (!r.digits(2, d.day) || d.day < 1 || d.day > days_in(d.year, d.month)) {
    return Failure{"the day could not be parsed"};
  }
  if (!r.literal('T')) return Failure{"the date and the time must be separated by \"T\""};
  if (!r.digits(2, d.hour) || d.hour > 23 || !r.literal(':')) return Failure{"the hour could not be parsed"};
  if (!r.digits(2, d.minute) || d.minute > 59 || !r.literal(':')) return Failure{"the minute could not be parsed"};
  if (!r.digits(2, d.second) || d.second > 60) return Failure{"the second could not be parsed"};
  if (r.peek() == '.') {
    r.skip();
    int digit = 0, count = 0;
    // The first fraction digit is worth 10^8 ns, so ".25" gives 2*10^8 + 5*10^7 = 250000000;
    // digits past the ninth are read but add nothing.
    std::uint32_t scale = 100000000;
    while (r.digits(1, digit)) {
      if (count++ < 9) d.nanosecond += static_cast<std::uint32_t>(digit) * scale, scale /= 10;
    }
    if (count == 0) return Failure{"the fraction of a second could not be parsed"};
  }
  if (r.literal('Z')) {
    d.offset_minutes = 0;
  } else if (r.peek() == '+' || r.peek() == '-') {
    const int sign = r.peek() == '-' ? -1 : 1;
    r.skip();
    int hours = 0, minutes = 0;
    if (!r.digits(2, hours) || hours > 23 || !r.literal(':') || !r.digits(2, minutes) || minutes > 59) {
      return Failure{"the offset could not be parsed"};
    }
    d.offset_minutes = sign * (hours * 60 + minutes);
  } else {
    return Failure{"the offset is missing"};
  }
  if (!r.done()) return Failure{"unexpected text after the date"};
  if (d.second == 60) {
    // A leap second is only ever the last second of a UTC minute ending at 23:59.
    const int utc_minutes = ((d.hour * 60 + d.minute - d.offset_minutes) % 1440 + 1440) % 1440;
    // Example: 01:59:60+02:00 gives 119 - 120 = -1, which wraps to 1439, that is 23:59 UTC, so it
    // is accepted; the double modulo keeps negative results within 0..1439.
    if (utc_minutes != 23 * 60 + 59) return Failure{"the second could not be parsed"};
  }
  return d;
}

Result<std::string> format_rfc3339(const ReleaseDate& d) {
  // Years outside 0..9999 are refused so that %04d always gives exactly four digits; the other
  // fields are written as they stand.
  if (d.year < 0 || d.year > 9999) return Failure{"Failed to format date"};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
  std::string out = buffer;
  if (d.nanosecond != 0) {
    // All nine digits are written, then trailing zeros are dropped, so 500000000 becomes ".5".
    std::snprintf(buffer, sizeof buffer, ".%09u", d.nanosecond);
    std::string fraction = buffer;
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  if (d.offset_minutes == 0) {
    out += 'Z';
  } else {
    // An offset of -330 minutes has magnitude 330 and is written as "-05:30".
    const int magnitude = d.offset_minutes < 0 ? -d.offset_minutes : d.offset_minutes;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", d.offset_minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    out += buffer;
  }
  return out;
}

}  // namespace brimhale::updater
