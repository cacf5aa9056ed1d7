/*
 * An address belongs to the origin when its text starts with the origin and a '/' follows; its
 * path runs from that slash to the first '?' or '#'.
 */
#include "core/own_origin.hpp"

namespace brimhale {

bool is_own_origin(std::string_view uri, std::string_view origin) {
  return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
}

std::optional<std::string_view> own_origin_path(std::string_view uri, std::string_view origin) {
  if (!is_own_origin(uri, origin)) return std::nullopt;
  const std::string_view rest = uri.substr(origin.size());
  return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace brimhale
