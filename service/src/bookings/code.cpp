/*
 * Draws eight-character booking codes from an alphabet without look-alike characters, and brings
 * typed codes into stored form for checking.
 */
#include "bookings/code.hpp"

#include <sodium.h>

#include <cctype>

namespace brimhale::bookings {

std::string new_booking_code(const Draw& draw) {
  std::string code;
  code.reserve(kCodeLength);
  for (size_t i = 0; i < kCodeLength; ++i)
    code += kCodeAlphabet[draw(static_cast<std::uint32_t>(kCodeAlphabet.size()))];
  return code;
}

std::string new_booking_code() {
  return new_booking_code([](std::uint32_t bound) { return randombytes_uniform(bound); });
}

std::string canonical_code(std::string_view typed) {
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  // Only trims and upper-cases; is_code_form decides validity, so a typed 'l' becomes 'L' and is
  // rejected.
  std::string out(typed);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_code_form(std::string_view code) {
  return code.size() == kCodeLength && code.find_first_not_of(kCodeAlphabet) == std::string_view::npos;
}

}  // namespace brimhale::bookings
