/*
 * Builds real PNG, JPEG and WebP files in memory by feeding synthetic RGB rows to libpng, libjpeg
 * and libwebp. It also offers one byte-level edit that repeats a scan of an existing JPEG.
 * gradient supplies smooth pixels for the ordinary images. large_png uses xorshift noise stored
 * without compression, so file size follows pixel count. encode_png and encode_jpeg hold the
 * shared encoder setup. JPEG callers adjust the encoder through a callback that runs after the
 * defaults and quality are set and before compression starts.
 */
#include "test_images.hpp"

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace brimhale::testing {
namespace {

// RGB rows of a gradient, so a lossy encoder has something to keep.
std::vector<unsigned char> gradient(int width, int height) {
  // Three bytes a pixel, rows packed without padding; width is widened to size_t first so the
  // product cannot overflow int.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // std::max keeps a one-pixel width from dividing by zero. Example: width 64 gives x = 63 →
      // 63*255/63 = 255, so red spans the full range.
      p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<unsigned char>((x + y) % 256);
    }
  }
  return rgb;
}

// libpng write callback. The io pointer is the std::string given to png_set_write_fn, so each
// chunk libpng emits is appended to the output.
void append_png_bytes(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

std::string encode_png(int width, int height, const std::vector<unsigned char>& rgb, bool interlaced, int compression) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point; the structs are freed and the failure
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png encoding failed");
  }
  png_set_write_fn(png, &out, append_png_bytes, nullptr);
  // Callers pass 6 for ordinary images and 0 for large_png, zlib's level for storing data without
  // compression.
  png_set_compression_level(png, compression);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(height);
  // Each row points into the caller's buffer, which must outlive png_write_png. libpng takes
  // non-const row pointers, hence the cast.
  for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string png_image(int width, int height, bool interlaced) {
  return encode_png(width, height, gradient(width, height), interlaced, 6);
}

std::string large_png(size_t bytes) {
  const int width = 1024;
  // Rows needed so the raw pixels exceed `bytes`. Example: 200000 / 3072 = 65, plus 1 gives 66
  // rows, which is 202752 pixel bytes before headers.
  const int height = static_cast<int>(bytes / (width * 3)) + 1;
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  // Xorshift with a fixed seed gives the same noise on every run.
  std::uint32_t x = 2463534242u;
  for (auto& b : rgb) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return encode_png(width, height, rgb, false, 0);
}

namespace {

// A JPEG of RGB rows, `stride` bytes apart (0: the same row every time).
std::string encode_jpeg(int width, int height, const unsigned char* rgb, size_t stride, int quality,
                        const std::function<void(jpeg_compress_struct&)>& configure) {
  // jpeg_std_error installs libjpeg's standard handler, whose fatal path ends the process instead
  // of throwing.
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows `buffer` itself; it is copied out and released with std::free once
  // compression finishes.
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = width;
  jpeg.image_height = height;
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // Order matters: jpeg_set_defaults reads in_color_space, quality builds on the defaults, and
  // `configure` runs last so it can replace the scan script or sampling.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  configure(jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < jpeg.image_height) {
    // With stride 0 every scanline reads the same row, so a flat picture needs only one row of
    // memory.
    JSAMPROW row = const_cast<unsigned char*>(rgb + static_cast<size_t>(jpeg.next_scanline) * stride);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace

std::string jpeg_image(int width, int height, bool progressive) {
  const auto rgb = gradient(width, height);
  return encode_jpeg(width, height, rgb.data(), static_cast<size_t>(width) * 3, 85, [&](jpeg_compress_struct& jpeg) {
    if (progressive) jpeg_simple_progression(&jpeg);
  });
}

std::string many_scan_jpeg(int width, int height, int bands, int refinements) {
  // The DC scan over all three components: Ss = Se = 0, no successive approximation.
  std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
  for (int c = 0; c < 3; ++c) {
    for (int b = 0; b < bands; ++b) {
      // Splits AC coefficients 1..63 into bands; 3 bands give 1–21, 22–42 and 43–63.
      const int from = 1 + 63 * b / bands, to = 63 * (b + 1) / bands;
      scans.push_back({1, {c, 0, 0, 0}, from, to, 0, refinements});
      // Each refinement scan lowers Al by one, down to 0. With 3 bands and 10 refinements: 1 +
      // 3*3*11 = 100 scans.
      for (int al = refinements - 1; al >= 0; --al) scans.push_back({1, {c, 0, 0, 0}, from, to, al + 1, al});
    }
  }
  // One row of a single value, repeated for every scanline by stride 0.
  const std::vector<unsigned char> flat(static_cast<size_t>(width) * 3, 140);
  return encode_jpeg(width, height, flat.data(), 0, 90, [&](jpeg_compress_struct& jpeg) {
    // 1×1 sampling keeps every component at full resolution, so each scan covers every block.
    for (int i = 0; i < 3; ++i) jpeg.comp_info[i].h_samp_factor = jpeg.comp_info[i].v_samp_factor = 1;
    jpeg.scan_info = scans.data();
    jpeg.num_scans = static_cast<int>(scans.size());
  });
}

std::string with_scan_repeated(const std::string& jpeg, int scan, int times) {
  // Walks the markers to the scan's SOS and to the marker after its coded data.
  size_t at = 2;
  int seen = -1;
  // `at` starts past SOI and moves marker by marker. The stored length counts its own two bytes,
  // so the next marker is at at + 2 + length.
  while (at + 4 <= jpeg.size()) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t start = at;
    const size_t length =
        (size_t{static_cast<unsigned char>(jpeg[at + 2])} << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    at += 2 + length;
    if (marker != 0xDA) continue;
    while (at + 1 < jpeg.size()) {
      const auto next = static_cast<unsigned char>(jpeg[at + 1]);
      // Entropy-coded data ends at the first 0xFF that is followed by neither a stuffed 0x00 nor
      // an RST0–RST7 marker.
      if (jpeg[at] == '\xFF' && next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
      ++at;
    }
    // `seen` counts SOS segments from 0; scans before the chosen one are passed over.
    if (++seen < scan) continue;
    const auto copy = jpeg.substr(start, at - start);
    // The original is kept through the end of the chosen scan, then its header and data are
    // appended `times` more. Example: times 150 puts 151 copies in a row.
    std::string out = jpeg.substr(0, at);
    for (int i = 0; i < times; ++i) out += copy;
    return out + jpeg.substr(at);
  }
  // Reached when the file has fewer scans than asked for.
  throw std::runtime_error("no such scan");
}

std::string webp_image(int width, int height, bool lossless) {
  const auto rgb = gradient(width, height);
  std::uint8_t* buffer = nullptr;
  const size_t size = lossless ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &buffer)
                               : WebPEncodeRGB(rgb.data(), width, height, width * 3, 80, &buffer);
  // Both encoders report failure with a size of 0.
  if (size == 0) throw std::runtime_error("webp encoding failed");
  std::string out(reinterpret_cast<const char*>(buffer), size);
  // The buffer was allocated by libwebp, so libwebp must release it.
  WebPFree(buffer);
  return out;
}

}  // namespace brimhale::testing
