/*
 * Tells an image's type from its leading bytes alone, and maps a stored file's extension back to a
 * content type; both use one table of the three types.
 */
#include "media/image_type.hpp"

#include <array>

namespace brimhale::media {
namespace {

constexpr std::array<ImageType, 3> kTypes{{
    {"image/jpeg", "jpg"},
    {"image/png", "png"},
    {"image/webp", "webp"},
}};

}  // namespace

std::optional<ImageType> sniff_image(std::string_view b) {
  // Each test checks the length before slicing, so shorter input falls through to nullopt; WebP
  // needs twelve bytes because its tag sits at offsets 8 to 11.
  if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return kTypes[0];
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return kTypes[1];
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return kTypes[2];
  return std::nullopt;
}

std::optional<std::string_view> content_type_for(std::string_view extension) {
  for (const auto& t : kTypes) {
    if (t.extension == extension) return t.content_type;
  }
  return std::nullopt;
}

}  // namespace brimhale::media
