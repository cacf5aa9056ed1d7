#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

class PropertyRepository {
 public:
  virtual ~PropertyRepository() = default;
  virtual std::optional<Property> find(const std::string& id) = 0;
  // In the order they were created.
  virtual std::vector<Property> list() = 0;
};

}  // namespace brimhale::storage
