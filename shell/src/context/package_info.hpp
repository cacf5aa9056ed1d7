#pragma once
// The package information and its semantic version.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimhale {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the leading "-"
  std::string build;        // without the leading "+"; ignored when comparing

  // Precedence order: pre-releases sort before their release, build ignored.
  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }
  std::string text() const;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]"; nothing when the text is not one.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string project_name;
};

}  // namespace brimhale
