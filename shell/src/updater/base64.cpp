/*
 * Decodes base64 with libsodium and checks that bytes are UTF-8 text. decode_base64 chooses the
 * padded or unpadded variant by whether any '=' appears and turns libsodium's stop position into
 * an error text. utf8_text validates every sequence by hand before copying the bytes.
 */
#include "updater/base64.hpp"

#include <sodium.h>

namespace brimhale::updater {

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Any '=' anywhere selects the padded variant, and that variant requires the length to be a
  // multiple of 4.
  const bool padded = text.find('=') != std::string_view::npos;
  if (padded && text.size() % 4 != 0) return Failure{"invalid base64: incomplete padding"};
  // Room for the unpadded tail too: 6 characters give 6/4*3+3 = 6 bytes, enough for the 4 they
  // decode to.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  const int variant = padded ? sodium_base64_VARIANT_ORIGINAL : sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  const int status =
      sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end, variant);
  // end points at the first character libsodium did not consume; with no end pointer, stop counts
  // as offset 0.
  const auto stop = static_cast<std::size_t>(end ? end - text.data() : 0);
  if (status != 0 || stop != text.size()) {
    // A stop at '=' or at the very end means a bad group or set unused bits rather than a foreign
    // character.
    if (stop < text.size() && text[stop] != '=') {
      return Failure{"invalid base64: unexpected character at offset " + std::to_string(stop)};
    }
    return Failure{"invalid base64: the text ends in the middle of a group or its unused bits are set"};
  }
  bytes.resize(length);
  return bytes;
}

Result<std::string> utf8_text(const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07;
    } else {
      return Failure{"invalid utf-8 sequence at byte " + std::to_string(i)};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= bytes.size() || (bytes[i + k] & 0xC0) != 0x80) {
        return Failure{"invalid utf-8 sequence at byte " + std::to_string(i)};
      }
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // The smallest code point each length may encode; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return Failure{"invalid utf-8 sequence at byte " + std::to_string(i)};
    }
    i += extra + 1;
  }
  // The copy is made only after every sequence has passed, so a failure never returns partial
  // text.
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace brimhale::updater
