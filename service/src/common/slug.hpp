#pragma once

#include <string>
#include <string_view>

namespace brimhale::common {

// Lower-case ASCII letters and digits joined by single hyphens, like
// "deluxe-room".
bool is_slug(std::string_view text);

// A slug made from a title: Latin accents folded ("Café" gives "cafe"),
// apostrophes dropped, every other run of non-alphanumerics one hyphen, at
// most `max_length` characters. Empty when the title holds nothing to keep.
std::string slug_from(std::string_view title, size_t max_length = 80);

}  // namespace brimhale::common
