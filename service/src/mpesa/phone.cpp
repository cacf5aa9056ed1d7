/*
 * Turns a typed Kenyan mobile number into the 12-digit 2547XXXXXXXX form. Surrounding blanks are
 * trimmed first. A leading '+' must be followed by 254, and the digits left are then told apart by
 * their length alone.
 */
#include "mpesa/phone.hpp"

#include <algorithm>

namespace brimhale::mpesa {
namespace {

bool all_digits(std::string_view s) {
  // Empty text is refused here, so a lone "+" or an all-blank input fails.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> normalise_phone(std::string_view text) {
  auto s = trimmed(text);
  // The '+' is dropped only when 254 follows it, so "+0712345678" is refused rather than read as
  // 0712345678.
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    if (!s.starts_with("254")) return std::nullopt;
  }
  if (!all_digits(s)) return std::nullopt;
  // What is left after the country code or the leading 0: 7 and eight digits.
  std::string_view subscriber;
  // For example, "254712345678" gives subscriber "712345678"; "0712345678" (10 digits) and
  // "712345678" (9 digits) give the same subscriber, and all three return "254712345678".
  if (s.size() == 12 && s.starts_with("254")) {
    subscriber = s.substr(3);
  } else if (s.size() == 10 && s.starts_with('0')) {
    subscriber = s.substr(1);
  } else if (s.size() == 9) {
    subscriber = s;
  } else {
    return std::nullopt;
  }
  if (!subscriber.starts_with('7')) return std::nullopt;
  return "254" + std::string(subscriber);
}

std::string phone_refusal(std::string_view field) {
  return "The field '" + std::string(field) +
         "' must be a Kenyan mobile number written 07XXXXXXXX, 7XXXXXXXX, 2547XXXXXXXX or +2547XXXXXXXX.";
}

}  // namespace brimhale::mpesa
