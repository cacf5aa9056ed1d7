/*
 * Turns arbitrary bytes into valid UTF-8. utf8_lossy walks the input and asks sequence_length at
 * each position. It copies a well-formed sequence unchanged, or writes one replacement and skips
 * the ill-formed prefix that sequence_length reported.
 */
#include "scheme/utf8_lossy.hpp"

#include <cstdint>

namespace brimhale {
namespace {

// The three bytes written in place of each ill-formed prefix.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 with `bad_length`
// set to the maximal ill-formed prefix to replace.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad_length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  bad_length = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  // The second byte's range is narrowed for the E0, ED, F0 and F4 leads, which rejects overlong
  // forms, surrogates and code points above U+10FFFF.
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5..FF and lone continuation bytes (80..BF) never lead, so each is replaced on its
    // own with bad_length 1.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      // A sequence cut off by the end counts as one ill-formed prefix: E2 82 at the very end
      // becomes a single replacement.
      bad_length = k;
      return 0;
    }
    const std::uint8_t b = byte(i + k);
    const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) {
      // bad_length stops before the offending byte, which is read again as a new lead: E2 41
      // becomes one replacement followed by 'A'.
      bad_length = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad_length = 0;
    const std::size_t length = sequence_length(bytes, i, bad_length);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append(kReplacement);
      i += bad_length;
    }
  }
  return out;
}

}  // namespace brimhale
