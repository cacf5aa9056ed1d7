#pragma once

#include <string_view>

namespace brimhale::storage {

// A schema step. Versions only grow; a step is never edited once shipped.
struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

}  // namespace brimhale::storage
