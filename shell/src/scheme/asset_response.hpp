#pragma once
// What the private scheme answers for a requested path: the decompressed file
// and its content type. The platform's scheme handler only forwards this.
#include "assets/embedded_asset_table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimhale {

struct AssetResponse {
  ByteBuffer body;
  std::string content_type;
};

// Maps the URI path (without query) to a stored file, falling back to
// "<path>.html", "<path>/index.html" and finally the start page; nothing only
// when even the start page is missing or corrupt.
std::optional<AssetResponse> respond_to_asset_path(const AssetSource& assets, std::string_view request_path);

// Percent-decodes `text`; malformed escapes stay as written, and byte sequences
// that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// Content type for the requested path's extension, overridden by a known
// binary signature of `body` unless the path is an svg.
std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body);

}  // namespace brimhale
