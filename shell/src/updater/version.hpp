#pragma once
// Semantic versions: parsing (leading "v"s ignored) and their order.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace brimhale::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;

  // Precedence: major, minor, patch, then pre-release (a version with one is
  // lower than the same without), then build metadata, so that two
  // versions that differ only there still differ.
  std::strong_ordering operator<=>(const Version& other) const;
  bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

Result<Version> parse_version(std::string_view text);
std::string to_string(const Version& version);

// Whether a release of `offered` is offered to a build running `running`:
// a strictly newer one, or with downgrades allowed any other one.
bool is_offered(const Version& running, const Version& offered, bool allow_downgrades);

}  // namespace brimhale::updater
