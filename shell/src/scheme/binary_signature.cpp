/*
 * Recognises a few non-text formats by the bytes a body starts with. binary_signature_type walks
 * kSignatures in table order and returns the type of the first entry that matches() accepts, so
 * where two patterns could both fit, the earlier entry wins. A body that matches no entry yields
 * nothing, which is also what text gives.
 */
#include "scheme/binary_signature.hpp"

#include <array>
#include <string_view>

namespace brimhale {
namespace {

// `pattern` must match at `offset`; '?' in `mask` positions accept any byte.
struct Signature {
  // Position in the body where the pattern must begin; the avif and mp4 entries are checked from
  // byte 4 rather than byte 0.
  std::size_t offset;
  std::string_view pattern;
  std::string_view type;
  // Empty means every pattern byte must match; otherwise the mask has the pattern's length, and
  // '?' marks the positions that accept anything.
  std::string_view mask = {};
};

using namespace std::string_view_literals;

// Only signatures that ordinary text cannot start with by accident.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "RIFF????WEBP"sv, "image/webp", "xxxx????xxxx"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"},
    Signature{4, "ftypisom"sv, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "OggS"sv, "audio/ogg"},
};

bool matches(const Signature& sig, std::span<const std::uint8_t> body) {
  // A body shorter than offset plus pattern can never match, and the check keeps the indexing
  // below inside the span; a 10-byte body never matches the 12-byte webp entry.
  if (body.size() < sig.offset + sig.pattern.size()) return false;
  for (std::size_t i = 0; i < sig.pattern.size(); ++i) {
    if (!sig.mask.empty() && sig.mask[i] == '?') continue;
    // The pattern char is cast to unsigned before comparing, so high entries such as 0xFF compare
    // equal to the body's byte.
    if (body[sig.offset + i] != static_cast<std::uint8_t>(sig.pattern[i])) return false;
  }
  return true;
}

}  // namespace

// Every pattern in the table has at least one byte, so an empty body matches nothing and yields
// nullopt.
std::optional<std::string_view> binary_signature_type(std::span<const std::uint8_t> body) {
  for (const auto& sig : kSignatures) {
    if (matches(sig, body)) return sig.type;
  }
  return std::nullopt;
}

}  // namespace brimhale
