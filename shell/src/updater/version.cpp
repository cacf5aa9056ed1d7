/*
 * Parses semantic version strings into three numbers plus lists of pre-release and build
 * identifiers, orders them, and prints them back. Parsing peels off build metadata after the first
 * '+', then the pre-release after the first '-', and splits the rest into major, minor and patch.
 * The ordering compares the numbers, then the identifier lists, and is_offered uses it to decide
 * whether a release is newer than, or merely different from, the running one.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace brimhale::updater {
namespace {

bool is_numeric(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

Result<std::uint64_t> number(std::string_view part, const char* what) {
  // Empty parts, non-digit parts and leading zeros are rejected before conversion: "07" fails but
  // "0" passes.
  if (part.empty() || !is_numeric(part)) return Failure{std::string("invalid ") + what + " version number"};
  if (part.size() > 1 && part[0] == '0') return Failure{std::string(what) + " version number has a leading zero"};
  std::uint64_t value = 0;
  // from_chars reports values above 2^64-1 as out of range, which becomes the too-large failure.
  if (std::from_chars(part.data(), part.data() + part.size(), value).ec != std::errc{}) {
    return Failure{std::string(what) + " version number is too large"};
  }
  return value;
}

Result<std::vector<std::string>> identifiers(std::string_view text, bool pre_release) {
  std::vector<std::string> out;
  const char* what = pre_release ? "pre-release" : "build metadata";
  for (std::size_t start = 0;;) {
    // When no further dot exists, find returns npos, which is clamped to the text length so that
    // the last identifier runs to the end.
    const auto dot = std::min(text.find('.', start), text.size());
    const auto id = text.substr(start, dot - start);
    // An empty identifier comes from a leading, trailing or doubled dot, or from empty text after
    // '+' or '-'.
    if (id.empty()) return Failure{std::string("empty identifier in ") + what};
    if (!std::all_of(id.begin(), id.end(), is_identifier_char)) {
      return Failure{std::string("unexpected character in ") + what};
    }
    // Only numeric pre-release identifiers forbid leading zeros; build metadata keeps "007" as
    // given.
    if (pre_release && id.size() > 1 && id[0] == '0' && is_numeric(id)) {
      return Failure{"pre-release identifier has a leading zero"};
    }
    out.emplace_back(id);
    if (dot == text.size()) break;
    start = dot + 1;
  }
  return out;
}

// Numeric identifiers (no leading zeros) order by length, then digits;
// numeric ones sort below alphanumeric ones; a shorter list of equal
// leading identifiers is lower.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const bool an = is_numeric(a[i]), bn = is_numeric(b[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (an && bn) {
      // Numeric identifiers compare by length first, so "10" is above "9"; when lengths match they
      // compare character by character.
      order = a[i].size() <=> b[i].size();
      if (order == 0) order = a[i].compare(b[i]) <=> 0;
    } else if (an != bn) {
      order = an ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = a[i].compare(b[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  return a.size() <=> b.size();
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out.push_back('.');
    out.append(id);
  }
  return out;
}

}  // namespace

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0) {
    return order;
  }
  if (pre_release.empty() != other.pre_release.empty()) {
    // A version without a pre-release ranks higher, so 1.0.0-alpha is below 1.0.0.
    return pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compare_identifiers(pre_release, other.pre_release); order != 0) return order;
  return compare_identifiers(build, other.build);
}

Result<Version> parse_version(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  Version version;
  // Build metadata is split off first, so a '-' inside it, as in "1.0.0+build-5", is not taken as
  // the start of a pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false);
    if (!build) return Failure{build.error()};
    version.build = build.take();
    text = text.substr(0, plus);
  }
  // The first dash starts the pre-release, and later dashes stay inside identifiers: "1.0.0-rc-1"
  // has the single identifier "rc-1".
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1), true);
    if (!pre) return Failure{pre.error()};
    version.pre_release = pre.take();
    text = text.substr(0, dash);
  }
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  // Fewer than two dots fails here; with more than two, the patch part keeps a dot, as in "3.4",
  // which number then rejects.
  if (second == std::string_view::npos) return Failure{"a version has the form major.minor.patch"};
  auto major = number(text.substr(0, first), "major");
  auto minor = number(text.substr(first + 1, second - first - 1), "minor");
  auto patch = number(text.substr(second + 1), "patch");
  // Failures are reported in the order major, minor, patch.
  for (auto* part : {&major, &minor, &patch}) {
    if (!*part) return Failure{part->error()};
  }
  version.major = major.value();
  version.minor = minor.value();
  version.patch = patch.value();
  return version;
}

std::string to_string(const Version& version) {
  std::string out = std::to_string(version.major);
  out.append(".").append(std::to_string(version.minor)).append(".").append(std::to_string(version.patch));
  if (!version.pre_release.empty()) out.append("-").append(joined(version.pre_release));
  if (!version.build.empty()) out.append("+").append(joined(version.build));
  return out;
}

bool is_offered(const Version& running, const Version& offered, bool allow_downgrades) {
  // With downgrades allowed, any different version counts, including one that differs only in
  // build metadata; otherwise only a strictly greater version counts.
  return allow_downgrades ? offered != running : offered > running;
}

}  // namespace brimhale::updater
