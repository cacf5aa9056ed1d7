// Build-time generator of the application's icon images: one opaque
// 256-pixel picture scaled down by area averaging to every size the
// executable and the desktop need, each written as an 8-bit RGBA PNG, and
// the icon file that lists them in the order the executable's icon group
// keeps (32 first, 256 last).
//
//   brimhale-icon-images <256x256 png> <output folder>
// writes icon-<size>.png for 16, 24, 32, 48, 64 and 256, and app.ico.
#include "emit.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace fs = std::filesystem;
using namespace brimhale::tools;

namespace {

constexpr std::uint32_t kSourceSize = 256;
// The icon group's order; the desktop takes the same files.
constexpr std::array<std::uint32_t, 6> kSizes = {32, 16, 24, 48, 64, 256};

struct PngImageDeleter {
  void operator()(png_image* image) const { png_image_free(image); }
};

std::vector<std::uint8_t> read_source(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::unique_ptr<png_image, PngImageDeleter> guard(&image);
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  if (image.width != kSourceSize || image.height != kSourceSize) {
    throw std::runtime_error(path.string() + " is not 256 by 256");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 255) throw std::runtime_error(path.string() + " has a pixel that is not opaque");
  }
  return pixels;
}

// For each output position, the source positions it covers and how much of
// each (the weights of one output position sum to 1).
struct Span {
  std::uint32_t first;
  std::vector<double> weights;
};

std::vector<Span> spans(std::uint32_t size) {
  const double scale = static_cast<double>(kSourceSize) / size;
  std::vector<Span> out;
  for (std::uint32_t o = 0; o < size; ++o) {
    const double begin = o * scale;
    const double end = begin + scale;
    Span span{static_cast<std::uint32_t>(std::floor(begin)), {}};
    for (std::uint32_t s = span.first; s < kSourceSize && s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
      span.weights.push_back(covered / scale);
    }
    out.push_back(std::move(span));
  }
  return out;
}

std::vector<std::uint8_t> scale_down(const std::vector<std::uint8_t>& source, std::uint32_t size) {
  if (size == kSourceSize) return source;
  const auto axis = spans(size);
  std::vector<std::uint8_t> out(std::size_t{size} * size * 4);
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      std::array<double, 3> sum{};
      for (std::size_t j = 0; j < axis[y].weights.size(); ++j) {
        for (std::size_t i = 0; i < axis[x].weights.size(); ++i) {
          const double weight = axis[y].weights[j] * axis[x].weights[i];
          const auto* pixel = &source[((axis[y].first + j) * kSourceSize + axis[x].first + i) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
        }
      }
      auto* pixel = &out[(std::size_t{y} * size + x) * 4];
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      pixel[3] = 255;
    }
  }
  return out;
}

// libpng's simple writer gives colour type 6, bit depth 8, no interlacing
// and no time chunk, so the same pixels always give the same bytes.
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& pixels, std::uint32_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t length = 0;
  if (!png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode the icon: ") + image.message);
  }
  std::vector<std::uint8_t> bytes(length);
  if (!png_image_write_to_memory(&image, bytes.data(), &length, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode the icon: ") + image.message);
  }
  bytes.resize(length);
  return bytes;
}

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xffff));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Icon file: header, one directory entry per image (256 written as 0), the images.
std::string icon_file(const std::vector<std::vector<std::uint8_t>>& images) {
  std::string out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto dimension = static_cast<char>(kSizes[i] == 256 ? 0 : kSizes[i]);
    out += dimension;
    out += dimension;
    out += '\0';  // colour count
    out += '\0';  // reserved
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.append(image.begin(), image.end());
  return out;
}

void generate(const fs::path& source_path, const fs::path& folder) {
  const auto source = read_source(source_path);
  fs::create_directories(folder);
  std::vector<std::vector<std::uint8_t>> images;
  for (const auto size : kSizes) {
    images.push_back(encode_png(scale_down(source, size), size));
    write_atomically(folder / ("icon-" + std::to_string(size) + ".png"),
                     std::string(images.back().begin(), images.back().end()));
  }
  write_atomically(folder / "app.ico", icon_file(images));
}

}  // namespace

int main(int argc, char** argv) {
  return run_tool("brimhale-icon-images", [&] {
    if (argc != 3) throw std::runtime_error("usage: brimhale-icon-images <256x256 png> <output folder>");
    generate(argv[1], argv[2]);
  });
}
