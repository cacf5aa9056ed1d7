/*
 * Parses and orders semantic versions. parse_semantic_version peels off build metadata after the
 * first '+', then the pre-release after the first '-' of what remains. It then requires exactly
 * three numeric core parts with no leading zeros. The comparison orders major, minor and patch as
 * numbers, then falls back to compare_pre_release and never looks at build metadata. text()
 * rebuilds the string form from the parts.
 */
#include "context/package_info.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace brimhale {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The result always has at least one part: "" gives {""}, and "a..b" or "a." give an empty part,
// which valid_identifiers then rejects.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = s.find('.');
    parts.push_back(s.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// Dot-separated identifiers, none empty; numeric ones without leading zeros when `numeric_rule`.
bool valid_identifiers(std::string_view s, bool numeric_rule) {
  for (auto part : split_dots(s)) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), identifier_char)) return false;
    // With numeric_rule, pre-release "01" is rejected, while build metadata "01" (rule off) is
    // accepted.
    if (numeric_rule && all_digits(part) && part.size() > 1 && part.front() == '0') return false;
  }
  return true;
}

// Leading zeros are refused ("007"), and values past the 64-bit range fail through from_chars'
// error code.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Examples: "alpha.1" < "alpha.beta", since a numeric part ranks below text. "1.10" > "1.9", by
// length first. "alpha" < "alpha.1", since when every shared part is equal, the shorter list ranks
// lower.
std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  // A release ranks above any of its pre-releases.
  if (a.empty() || b.empty())
    return b.size() == 0 ? (a.size() == 0 ? std::strong_ordering::equal : std::strong_ordering::less)
                         : std::strong_ordering::greater;
  const auto pa = split_dots(a), pb = split_dots(b);
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    const bool na = all_digits(pa[i]), nb = all_digits(pb[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (na && nb) {
      order = pa[i].size() <=> pb[i].size();  // no leading zeros, so length orders first
      if (order == 0) order = pa[i].compare(pb[i]) <=> 0;
    } else if (na != nb) {
      order = na ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = pa[i].compare(pb[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  return pa.size() <=> pb.size();
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  // '+' is cut first, so in "1.0.0+build-5" the hyphen stays in the build metadata instead of
  // opening a pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(v.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // Only the first '-' splits, and identifier_char allows '-', so "1.0.0-rc-1" has pre-release
  // "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(v.pre_release, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

// Because build is skipped, "1.0.0+a" and "1.0.0+b" compare equal, and operator== follows this.
std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  return compare_pre_release(pre_release, other.pre_release);
}

// Example: 1.2.3 with pre-release "rc.1" and build "5" gives "1.2.3-rc.1+5"; empty parts add no
// separator.
std::string SemanticVersion::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

}  // namespace brimhale
