#pragma once

#include <optional>
#include <string>

namespace brimhale::storage {

// Values the service keeps across restarts, by name (the registered
// callback base, for one).
class KeptValueRepository {
 public:
  virtual ~KeptValueRepository() = default;
  virtual std::optional<std::string> find(const std::string& key) = 0;
  virtual void put(const std::string& key, const std::string& value) = 0;
};

}  // namespace brimhale::storage
