#pragma once

#include <stdexcept>
#include <string>

namespace brimhale::storage {

// The one failure type the storage layer throws; the router turns `kind`
// into an HTTP status in a single place.
class Error : public std::runtime_error {
 public:
  enum class Kind { Conflict, NotFound, Failure };

  Error(Kind kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace brimhale::storage
