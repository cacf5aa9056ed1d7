#include "common/slug.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace brimhale::common {
namespace {

// ASCII spellings of U+00C0..U+00FF; "" where the character separates words
// (the multiplication and division signs).
constexpr std::array<std::string_view, 64> kLatin1{
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  //
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// U+0100..U+017F in runs that share one spelling: each entry is the first code
// point after its run.
struct Run {
  char32_t end;
  std::string_view ascii;
};
constexpr Run kLatinExtendedA[]{{0x0106, "a"}, {0x010E, "c"}, {0x0112, "d"},  {0x011C, "e"},  {0x0124, "g"},
                                {0x0128, "h"}, {0x0132, "i"}, {0x0134, "ij"}, {0x0136, "j"},  {0x0139, "k"},
                                {0x0143, "l"}, {0x014C, "n"}, {0x0152, "o"},  {0x0154, "oe"}, {0x015A, "r"},
                                {0x0162, "s"}, {0x0168, "t"}, {0x0174, "u"},  {0x0176, "w"},  {0x0179, "y"},
                                {0x017F, "z"}, {0x0180, "s"}};

// The code point at `at`, moving `at` past it; U+FFFD for broken UTF-8.
char32_t next_code_point(std::string_view s, size_t& at) {
  const auto lead = static_cast<unsigned char>(s[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[at++]) & 0x3F);
  }
  return cp;
}

// What a code point adds to a slug: letters, "" for a separator, or nullopt
// for a mark that adds nothing (apostrophes, combining accents).
std::optional<std::string_view> spelling(char32_t cp, char& scratch) {
  if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) {
    scratch = static_cast<char>(cp);
    return std::string_view(&scratch, 1);
  }
  if (cp >= 'A' && cp <= 'Z') {
    scratch = static_cast<char>(cp - 'A' + 'a');
    return std::string_view(&scratch, 1);
  }
  if (cp == '\'' || cp == 0x2019 || (cp >= 0x0300 && cp <= 0x036F)) return std::nullopt;
  if (cp >= 0x00C0 && cp <= 0x00FF) return kLatin1[cp - 0x00C0];
  if (cp >= 0x0100 && cp <= 0x017F) {
    for (const auto& run : kLatinExtendedA) {
      if (cp < run.end) return run.ascii;
    }
  }
  return std::string_view();
}

}  // namespace

bool is_slug(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  char previous = 0;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '-' && previous != '-');
    if (!ok) return false;
    previous = c;
  }
  return true;
}

std::string slug_from(std::string_view title, size_t max_length) {
  std::string out;
  bool pending_hyphen = false;
  for (size_t at = 0; at < title.size();) {
    char scratch = 0;
    const auto part = spelling(next_code_point(title, at), scratch);
    if (!part) continue;
    if (part->empty()) {
      pending_hyphen = !out.empty();
      continue;
    }
    if (pending_hyphen) out += '-';
    pending_hyphen = false;
    out += *part;
    if (out.size() >= max_length) break;
  }
  if (out.size() > max_length) out.resize(max_length);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace brimhale::common
