#pragma once
// Publication dates of releases in RFC 3339 form.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace brimhale::updater {

struct ReleaseDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;
  int offset_minutes = 0;  // east of UTC
  bool operator==(const ReleaseDate&) const = default;
};

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)"; "T" and "Z" in either
// case, a leap second only at :60. The failure is the reason alone.
Result<ReleaseDate> parse_rfc3339(std::string_view text);

// The date in the same form, "Z" for UTC, fraction without trailing zeros.
Result<std::string> format_rfc3339(const ReleaseDate& date);

}  // namespace brimhale::updater
