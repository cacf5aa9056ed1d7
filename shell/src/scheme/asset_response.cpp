/*
 * Turns a request path on the private scheme into an asset and its content type. The path is
 * percent-decoded into lossy UTF-8 and looked up under a few candidate keys, the last being
 * /index.html. The type comes from the path's extension, and for anything but SVG a recognised
 * binary signature in the body overrides it.
 */
#include "scheme/asset_response.hpp"

#include "scheme/binary_signature.hpp"
#include "scheme/utf8_lossy.hpp"

#include <array>

namespace brimhale {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array kExtensionTypes{
    ExtensionType{"html", "text/html"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},
    ExtensionType{"json", "application/json"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"txt", "text/plain"},
};

// The piece after the last "." (the whole path when it has none).
std::string_view last_dot_piece(std::string_view path) {
  const auto dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the '%'; "%4" at the end or "%zz" keeps the '%' as a
    // literal byte.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // For example, "%2F" gives 2*16+15 = 47, a '/'.
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body) {
  const std::string_view extension = last_dot_piece(requested_path);
  // An extension that is not in the table leaves the type as text/html.
  std::string_view type = "text/html";
  for (const auto& known : kExtensionTypes) {
    if (known.extension == extension) type = known.type;
  }
  if (extension != "svg") {
    if (const auto sniffed = binary_signature_type(body)) type = *sniffed;
  }
  return std::string(type);
}

std::optional<AssetResponse> respond_to_asset_path(const AssetSource& assets, std::string_view request_path) {
  // Only one trailing slash is dropped, so "guide/" tries "/guide", "/guide.html" and
  // "/guide/index.html".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = percent_decode_lossy(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The last candidate serves the index page for any unmatched path, so nothing is returned only
  // when /index.html itself is missing.
  const std::array candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")};
  for (const auto& key : candidates) {
    if (auto body = assets.serve_asset(key)) {
      // The type comes from the decoded path, not from the key that matched, so "docs" served as
      // "/docs.html" gets text/html only through the fallback.
      std::string type = content_type_for(path, *body);
      return AssetResponse{std::move(*body), std::move(type)};
    }
  }
  return std::nullopt;
}

}  // namespace brimhale
