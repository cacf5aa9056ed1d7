#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimhale::common {

// Calendar dates "YYYY-MM-DD" as day numbers (days since 1970-01-01) and back.
std::optional<std::int64_t> day_number(std::string_view date);
std::string date_of(std::int64_t day_number);

// The nights of a stay: each date from check-in up to, not including,
// check-out. Empty when check-out is not after check-in.
std::vector<std::string> nights(std::string_view check_in, std::string_view check_out);

}  // namespace brimhale::common
