/*
 * Decides whether a page may call a command by matching the caller's window and webview labels
 * against the grants stored for that command and context. resolve and allows apply the same order:
 * any matching deny refuses the call, and otherwise at least one matching grant is needed. resolve
 * gathers every matching grant, while allows stops at the first match in either table.
 */
#include "acl/access_control.hpp"

#include <algorithm>

namespace brimhale {
namespace {

// A grant matches when any of its window patterns matches the window label or any of its webview
// patterns matches the webview label; a grant with both lists empty matches nothing.
bool grant_matches(const CapabilityGrant& grant, std::string_view window_label, std::string_view webview_label) {
  const auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return label_matches(p, label); });
  };
  return any(grant.window_patterns, window_label) || any(grant.webview_patterns, webview_label);
}

// The key must be present and one of its grants must match; a key that is absent from the table
// counts as no match.
bool any_matching(const GrantTable& table, const CommandKey& key, std::string_view window_label,
                  std::string_view webview_label) {
  const auto it = table.find(key);
  return it != table.end() && std::any_of(it->second.begin(), it->second.end(), [&](const CapabilityGrant& grant) {
           return grant_matches(grant, window_label, webview_label);
         });
}

std::vector<CapabilityGrant> matching(const GrantTable& table, const CommandKey& key, std::string_view window_label,
                                      std::string_view webview_label) {
  std::vector<CapabilityGrant> found;
  if (const auto it = table.find(key); it != table.end()) {
    for (const auto& grant : it->second) {
      if (grant_matches(grant, window_label, webview_label)) found.push_back(grant);
    }
  }
  return found;
}

}  // namespace

// On a mismatch the loop goes back to just after the last "*" and lets that star take one more
// label character. For example, "a*c" against "abc": "a" matches, the star is recorded, "c" fails
// against "b", the star absorbs "b", and "c" matches. Trailing stars may match nothing, so ""
// matches only "".
bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with one backtrack point for the last "*".
  std::size_t p = 0, l = 0, star_p = std::string_view::npos, star_l = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star_p = p++;
      star_l = l;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1;
      l = ++star_l;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::vector<CapabilityGrant>> AccessControlData::resolve(const CommandKey& key,
                                                                       std::string_view window_label,
                                                                       std::string_view webview_label) const {
  // Denies are checked first, so a matching deny refuses the call even when grants match too.
  if (!matching(deny_table, key, window_label, webview_label).empty()) return std::nullopt;
  auto grants = matching(grant_table, key, window_label, webview_label);
  // A command with grants, none of which match the caller, is refused just like one with no grants
  // at all.
  if (grants.empty()) return std::nullopt;
  return grants;
}

bool AccessControlData::allows(const CommandKey& key, std::string_view window_label,
                               std::string_view webview_label) const {
  return !any_matching(deny_table, key, window_label, webview_label) &&
         any_matching(grant_table, key, window_label, webview_label);
}

}  // namespace brimhale
