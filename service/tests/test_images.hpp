#pragma once

#include <cstddef>
#include <string>

namespace brimhale::testing {

// Real images, written by the same libraries the service reads them with.
std::string png_image(int width, int height, bool interlaced = false);
std::string jpeg_image(int width, int height, bool progressive = false);
std::string webp_image(int width, int height, bool lossless = false);
// A PNG of at least `bytes` bytes, stored without compression and filled
// with noise, so every byte of the file differs from its neighbours.
std::string large_png(size_t bytes);

}  // namespace brimhale::testing
