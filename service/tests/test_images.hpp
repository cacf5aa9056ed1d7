#pragma once

#include <cstddef>
#include <string>

namespace brimhale::testing {

// Real images, written by the same libraries the service reads them with.
std::string png_image(int width, int height, bool interlaced = false);
std::string jpeg_image(int width, int height, bool progressive = false);
std::string webp_image(int width, int height, bool lossless = false);
// A progressive JPEG of one flat colour, every component at full resolution,
// stored in 1 + 3 × bands × (refinements + 1) scans: a DC scan, then for each
// component its AC coefficients in `bands` bands, each sent in its top bits
// first and refined one bit a scan (`refinements` of 0 to 10). A valid
// progression: the library writes it and reads it without a warning, and
// every scan is a pass over every block of its component.
std::string many_scan_jpeg(int width, int height, int bands, int refinements);
// `jpeg` with its `scan`-th scan (from 0) sent `times` more times in a row.
std::string with_scan_repeated(const std::string& jpeg, int scan, int times);
// A PNG of at least `bytes` bytes, stored without compression and filled
// with noise, so every byte of the file differs from its neighbours.
std::string large_png(size_t bytes);

}  // namespace brimhale::testing
