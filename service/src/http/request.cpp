/*
 * Looks up headers, query parameters and form parts of a Request by a linear scan, returning the
 * first match. Header names compare case-insensitively; query and part names compare exactly.
 */
#include "http/request.hpp"

#include <algorithm>
#include <cctype>

namespace brimhale::http {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // Each byte goes through std::tolower, so single-byte letters fold and Content-Type matches
  // content-type.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (same_name(k, name)) return v;
  }
  return std::nullopt;
}

std::string joined_values(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  std::string out;
  for (const auto& [k, v] : headers) {
    if (!same_name(k, name)) continue;
    // The values "a, b" and "c" join as "a, b,c"; with no matching header the result is an empty
    // string.
    if (!out.empty()) out += ',';
    out += v;
  }
  return out;
}

std::optional<std::string> Request::query_value(std::string_view name) const {
  for (const auto& [k, v] : query) {
    if (k == name) return v;
  }
  return std::nullopt;
}

const FormFile* Request::file(std::string_view name) const {
  for (const auto& f : files) {
    // The pointer stays valid only while `files` is not changed.
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace brimhale::http
