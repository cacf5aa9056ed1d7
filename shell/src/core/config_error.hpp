#pragma once
// A configuration value that does not parse: a fault of the build.
#include <stdexcept>

namespace brimhale {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace brimhale
