/*
 * Percent-decodes request targets and splits them into path and query. parse_query runs each key
 * and value through the lenient query form, while path segments use the strict form that can
 * reject input.
 */
#include "http/target.hpp"

namespace brimhale::http {
namespace {

// Value of one hex digit in either case, or -1, which percent_decode treats as a bad escape.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view in, Encoded form) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '+' && form == Encoded::Query) {
      out += ' ';
      continue;
    }
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must exist, so a '%' among the last two characters is a bad escape; "%2F" gives
    // 2*16+15 = 47.
    const int hi = i + 2 < in.size() ? hex_digit(in[i + 1]) : -1;
    const int lo = i + 2 < in.size() ? hex_digit(in[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      // In query form the '%' is kept and the next characters are read as ordinary text, so "%zz"
      // stays "%zz".
      if (form == Encoded::PathSegment) return std::nullopt;
      out += in[i];
      continue;
    }
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string_view path_of(std::string_view target) {
  return target.substr(0, target.find('?'));
}

std::string_view query_of(std::string_view target) {
  const auto q = target.find('?');
  return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    out.emplace_back(
        *percent_decode(pair.substr(0, eq), Encoded::Query),
        eq == std::string_view::npos ? std::string() : *percent_decode(pair.substr(eq + 1), Encoded::Query));
  }
  return out;
}

}  // namespace brimhale::http
