#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brimhale::mpesa {

// Standard base64 with padding, as Daraja's Basic header and STK password use.
std::string base64(std::string_view bytes);

// "YYYYMMDDHHMMSS" in Kenya time (UTC+3 all year), the form of Daraja's
// `Timestamp`.
std::string daraja_timestamp(std::int64_t unix_seconds);

// The STK `Password`: base64(short code + pass key + timestamp).
std::string stk_password(std::string_view short_code, std::string_view pass_key, std::string_view timestamp);

}  // namespace brimhale::mpesa
