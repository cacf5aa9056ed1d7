#pragma once

#include <cstdint>
#include <string_view>

#include "domain/refusal.hpp"
#include "media/image_type.hpp"

namespace brimhale::media {

struct Dimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Far above any photograph that fits the upload limit, and low enough that
// decoding one costs a bounded amount of memory: a few bytes a pixel for the
// formats that need the whole frame at once.
inline constexpr std::uint64_t kMaxImagePixels = 40'000'000;

// Decodes the whole image, every pixel, with the library of the type its
// leading bytes claim (`type`, from `sniff_image`), and answers its size. A
// file cut short, damaged, or only headed like an image is refused as invalid
// with a message that says so; so is an image of more than `kMaxImagePixels`.
// An animated WebP is read as a whole container and decoded up to its first
// frame.
domain::Outcome<Dimensions> decode_image(std::string_view bytes, const ImageType& type);

}  // namespace brimhale::media
