#include "core/own_origin.hpp"

namespace brimhale {

bool is_own_origin(std::string_view uri, std::string_view origin) {
  return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
}

}  // namespace brimhale
