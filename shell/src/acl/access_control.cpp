#include "acl/access_control.hpp"

#include <algorithm>

namespace brimhale {
namespace {

bool grant_matches(const CapabilityGrant& grant, std::string_view windowLabel, std::string_view webviewLabel) {
  const auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return label_matches(p, label); });
  };
  return any(grant.windowPatterns, windowLabel) || any(grant.webviewPatterns, webviewLabel);
}

std::vector<CapabilityGrant> matching(const GrantTable& table, const CommandKey& key, std::string_view windowLabel,
                                      std::string_view webviewLabel) {
  std::vector<CapabilityGrant> found;
  if (const auto it = table.find(key); it != table.end()) {
    for (const auto& grant : it->second) {
      if (grant_matches(grant, windowLabel, webviewLabel)) found.push_back(grant);
    }
  }
  return found;
}

}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with one backtrack point for the last "*".
  std::size_t p = 0, l = 0, starP = std::string_view::npos, starL = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starL = l;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      l = ++starL;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::vector<CapabilityGrant>> AccessControlData::resolve(const CommandKey& key,
                                                                       std::string_view windowLabel,
                                                                       std::string_view webviewLabel) const {
  if (!matching(denyTable, key, windowLabel, webviewLabel).empty()) return std::nullopt;
  auto grants = matching(grantTable, key, windowLabel, webviewLabel);
  if (grants.empty()) return std::nullopt;
  return grants;
}

}  // namespace brimhale
