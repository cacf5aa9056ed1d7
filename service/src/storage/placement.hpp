#pragma once

#include <cstdint>
#include <string>

namespace brimhale::storage {

// One row's place in an ordered list.
struct Placement {
  std::string id;
  std::int64_t sort_order = 0;
};

}  // namespace brimhale::storage
