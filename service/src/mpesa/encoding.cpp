/*
 * Small encoders for Daraja requests, built on libsodium's original base64 variant with padding
 * and on UTC time conversion.
 */
#include "mpesa/encoding.hpp"

#include <sodium.h>

#include <ctime>
#include <vector>

namespace brimhale::mpesa {

std::string base64(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the string ends
  // there: "ab" gives "YWI=".
  std::vector<char> out(sodium_base64_ENCODED_LEN(bytes.size(), variant));
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  return std::string(out.data());
}

std::string daraja_timestamp(std::int64_t unix_seconds) {
  constexpr std::int64_t kKenyaOffset = 3 * 3600;
  // Shifting by three hours and reading the result as UTC gives Kenya time: Unix 0 becomes
  // "19700101030000", fourteen characters in a 16-byte buffer.
  const std::time_t t = static_cast<std::time_t>(unix_seconds + kKenyaOffset);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

std::string stk_password(std::string_view short_code, std::string_view pass_key, std::string_view timestamp) {
  std::string joined;
  joined.reserve(short_code.size() + pass_key.size() + timestamp.size());
  joined.append(short_code).append(pass_key).append(timestamp);
  return base64(joined);
}

}  // namespace brimhale::mpesa
