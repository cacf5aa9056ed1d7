#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimhale::media {

struct ImageType {
  std::string_view content_type;
  std::string_view extension;
};

// JPEG, PNG or WebP, told by the file's leading bytes alone.
std::optional<ImageType> sniff_image(std::string_view bytes);

// The content type for a stored file's extension; nullopt for any other.
std::optional<std::string_view> content_type_for(std::string_view extension);

}  // namespace brimhale::media
