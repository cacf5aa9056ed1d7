#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "media/image_type.hpp"

namespace brimhale::media {

class DecodeBudget;

struct Dimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Far above any photograph that fits the upload limit, and low enough that
// decoding one costs a bounded amount of memory: a few bytes a pixel for the
// formats that need the whole frame at once.
inline constexpr std::uint64_t kMaxImagePixels = 40'000'000;
// More scans than any camera or editor writes (they write about ten); each
// one is a pass over every block of the picture.
inline constexpr int kMaxJpegScans = 100;

// What a decode may use, and when it is no longer wanted.
struct DecodeLimits {
  DecodeBudget* budget = nullptr;  // none: no bound
  std::chrono::milliseconds patience{0};
  std::function<bool()> abandoned;  // looked at between rows and scans
};

enum class Decode {
  Whole,
  Unreadable,     // cut short, damaged, odd, or only headed like an image
  TooManyPixels,  // more than kMaxImagePixels
  TooManyScans,   // a JPEG of more than kMaxJpegScans scans
  OverBudget,     // its decode alone would need more than the whole budget
  Busy,           // no room in the budget within the patience
  Abandoned,
};

struct Decoded {
  Decode result = Decode::Unreadable;
  Dimensions size;
  std::uint64_t memory = 0;  // what its decode needs, once the header was read
};

// Decodes the whole image, every pixel, with the library of the type its
// leading bytes claim (`type`, from `sniff_image`). What the libraries only
// warn about (data ending early, a broken coded part, an inconsistent
// progression, stray bytes) counts as damage, and the decode stops at the
// first such warning. The size, the number of scans and the memory the decode
// needs are judged from the header, before any pixel is decoded; the memory
// is then taken from the budget. An animated WebP is read as a whole
// container and decoded up to its first frame.
Decoded decode_image(std::string_view bytes, const ImageType& type, const DecodeLimits& limits = {});

// The scans of a JPEG's first image, counted from its markers; stops
// counting once past `limit`.
int count_jpeg_scans(std::string_view bytes, int limit);

}  // namespace brimhale::media
