#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brimhale::bookings {

// Letters and digits that cannot be misread for one another: no 0/O, 1/I/L.
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr size_t kCodeLength = 8;

// A uniform draw from [0, bound).
using Draw = std::function<std::uint32_t(std::uint32_t bound)>;

// A new booking code; the unique index decides whether it is really new.
std::string new_booking_code(const Draw& draw);
std::string new_booking_code();  // from libsodium's generator

// A code as a guest may type it (blanks around it, lower case), in stored form.
std::string canonical_code(std::string_view typed);
// Whether a text in stored form could be a booking code.
bool is_code_form(std::string_view code);

}  // namespace brimhale::bookings
