/*
 * Reads typed fields from a JSON object with range and format checks; each failure is a refusal
 * whose sentence begins with the subject or the quoted key. Decimal amounts are read as integer
 * hundredths, from a JSON number or from decimal text, and are written back by from_hundredths or
 * write_hundredths. Dates are checked against real month lengths.
 */
#include "http/json_fields.hpp"

#include <cmath>
#include <limits>

namespace brimhale::http {
namespace {

std::string subject_of(const std::string& key, const std::string& subject) {
  return subject.empty() ? "The field '" + key + "'" : subject;
}

domain::Refusal refuse(const std::string& key, const std::string& subject, const std::string& rest) {
  return domain::invalid(subject_of(key, subject) + " " + rest);
}

std::string trim(const std::string& s) {
  const auto blank = " \t\r\n";
  const auto first = s.find_first_not_of(blank);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blank) - first + 1);
}

// Characters, not bytes: the parser has already checked the UTF-8.
size_t characters(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two-byte "é" counts
  // as one character.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Formats a hundredths bound for messages: 150 gives "1.50" and -5 gives "-0.05". The sign is
// added by hand when the whole part is zero, because to_string(0) carries no sign.
std::string hundredths_text(std::int64_t v) {
  const auto whole = std::to_string(v / 100);
  const auto cents = std::abs(v % 100);
  if (cents == 0) return (v < 0 && v / 100 == 0 ? "-" : "") + whole;
  return (v < 0 && v / 100 == 0 ? "-" : "") + whole + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

// Decimal text with up to two places: "12", "12.5", "12.50".
std::optional<std::int64_t> parse_decimal_text(const std::string& text, bool& too_precise) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::int64_t whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    if (whole > std::numeric_limits<std::int64_t>::max() / 1000) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  // A whole part is required, so ".5" and a lone "-" are refused.
  if (digits == 0) return std::nullopt;
  std::int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t places = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++places) {
      // Digits past the second place are skipped, and only a nonzero one marks the text as too
      // precise: "12.500" reads as 1250, but "12.505" is refused.
      if (places >= 2) {
        if (text[i] != '0') too_precise = true;
        continue;
      }
      fraction = fraction * 10 + (text[i] - '0');
    }
    if (places == 0) return std::nullopt;
    // A single place is tenths: "12.5" gives a fraction of 50 and a total of 1250.
    if (places == 1) fraction *= 10;
  }
  // Any other trailing character, as in "1e3", makes the text not a number.
  if (i != text.size()) return std::nullopt;
  const auto value = whole * 100 + fraction;
  return negative ? -value : value;
}

}  // namespace

// Null counts as absent, so {"x": null} skips an optional field and refuses a required one.
bool present(const Json& object, const std::string& key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

Checked<std::string> required_text(const Json& object, const std::string& key, size_t max_length,
                                   const std::string& subject) {
  auto text = optional_text(object, key, max_length, subject);
  if (!text) return text.refusal();
  // Text that is blank after trimming counts as missing, so "  " gets "is required.".
  if (!*text) return refuse(key, subject, "is required.");
  return **text;
}

Checked<std::optional<std::string>> optional_text(const Json& object, const std::string& key, size_t max_length,
                                                  const std::string& subject) {
  if (!present(object, key)) return std::optional<std::string>();
  const auto& value = object.at(key);
  // Numbers are refused here rather than turned into text.
  if (!value.is_string()) return refuse(key, subject, "must be text.");
  auto text = trim(value.get<std::string>());
  if (text.empty()) return std::optional<std::string>();
  if (characters(text) > max_length) {
    return refuse(key, subject, "must be at most " + std::to_string(max_length) + " characters long.");
  }
  return std::optional<std::string>(std::move(text));
}

Checked<bool> boolean(const Json& object, const std::string& key, const std::string& subject) {
  if (!present(object, key)) return refuse(key, subject, "is required.");
  const auto& value = object.at(key);
  if (!value.is_boolean()) return refuse(key, subject, "must be true or false.");
  return value.get<bool>();
}

Checked<std::int64_t> whole_number(const Json& object, const std::string& key, std::int64_t min, std::int64_t max,
                                   const std::string& subject) {
  if (!present(object, key)) return refuse(key, subject, "is required.");
  const auto& value = object.at(key);
  if (!value.is_number()) return refuse(key, subject, "must be a number.");
  // The value is read as a double first, so 3.0 sent as a float passes as a whole number and 3.5
  // is refused.
  const double d = value.get<double>();
  if (!std::isfinite(d) || d != std::floor(d)) return refuse(key, subject, "must be a whole number.");
  if (d < static_cast<double>(min)) return refuse(key, subject, "must be at least " + std::to_string(min) + ".");
  if (d > static_cast<double>(max)) return refuse(key, subject, "must be at most " + std::to_string(max) + ".");
  // Integers are returned exactly, not through the double, which cannot hold every value above
  // 2^53.
  return value.is_number_float() ? static_cast<std::int64_t>(d) : value.get<std::int64_t>();
}

Checked<std::int64_t> hundredths(const Json& object, const std::string& key, std::int64_t min, std::int64_t max,
                                 const std::string& subject) {
  if (!present(object, key)) return refuse(key, subject, "is required.");
  const auto& value = object.at(key);
  std::int64_t v = 0;
  bool too_precise = false;
  // Text lets a client send an exact decimal that a double cannot hold.
  if (value.is_string()) {
    const auto parsed = parse_decimal_text(trim(value.get<std::string>()), too_precise);
    if (!parsed) return refuse(key, subject, "must be a number.");
    v = *parsed;
  } else if (value.is_number()) {
    const double d = value.get<double>();
    // Far outside any bound: answer with the bound before scaling can overflow.
    if (d > 1e15) return refuse(key, subject, "must be at most " + hundredths_text(max) + ".");
    if (d < -1e15) return refuse(key, subject, "must be at least " + hundredths_text(min) + ".");
    const double scaled = d * 100.0;
    const double rounded = std::round(scaled);
    // Binary fractions: 0.1 + 0.2 is 30.000000000000004 hundredths.
    too_precise = std::fabs(scaled - rounded) > 1e-6 * std::max(1.0, std::fabs(scaled));
    // 12.34 scales to about 1234 and rounds there; 12.345 scales to about 1234.5, far beyond the
    // tolerance, so it counts as too precise.
    v = static_cast<std::int64_t>(rounded);
  } else {
    return refuse(key, subject, "must be a number.");
  }
  // Precision is checked before range, so "1.234" with a max of 100 reports the decimals.
  if (too_precise) return refuse(key, subject, "must have at most two decimals.");
  if (v < min) return refuse(key, subject, "must be at least " + hundredths_text(min) + ".");
  if (v > max) return refuse(key, subject, "must be at most " + hundredths_text(max) + ".");
  return v;
}

bool is_calendar_date(const std::string& t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  // These are the positions of the eight digits around the two dashes.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  const int year = std::stoi(t.substr(0, 4));
  const int month = std::stoi(t.substr(5, 2));
  const int day = std::stoi(t.substr(8, 2));
  // Year 0000, month 00 and day 00 are all refused.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years divisible by 400 are leap years and other century years are not, so only the former give
  // February 29 days.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

Checked<std::string> calendar_date(const Json& object, const std::string& key, const std::string& subject) {
  if (!present(object, key)) return refuse(key, subject, "is required.");
  const auto& value = object.at(key);
  if (!value.is_string() || !is_calendar_date(value.get<std::string>())) {
    return refuse(key, subject, "must be a real calendar date written YYYY-MM-DD.");
  }
  return value.get<std::string>();
}

Json from_hundredths(std::int64_t value) {
  // Whole amounts become JSON integers: 1200 hundredths gives 12, and 1250 gives 12.5.
  if (value % 100 == 0) return value / 100;
  return static_cast<double>(value) / 100.0;
}

JsonWriter& write_hundredths(JsonWriter& w, std::int64_t value) {
  // Uses the same split as from_hundredths, so both outputs agree.
  if (value % 100 == 0) return w.value(value / 100);
  return w.value(static_cast<double>(value) / 100.0);
}

}  // namespace brimhale::http
