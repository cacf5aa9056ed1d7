/*
 * Applies the cross-origin policy. A preflight gets a 204 with fixed grants only when its origin,
 * method and every requested header are on the lists, and a 403 otherwise; an ordinary answer gets
 * its origin echoed back when that origin is allowed. Origins are compared as exact strings.
 */
#include "http/cors.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

namespace brimhale::http {
namespace {

constexpr std::array kMethods{"GET", "POST", "PATCH", "DELETE"};
constexpr std::array kHeaders{"authorization", "content-type"};

std::string trim_lower(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t");
  s = first == std::string::npos ? "" : s.substr(first, last - first + 1);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Splits the comma list and lowercases each name, so "Content-Type, Authorization" passes; blank
// items are skipped, and an absent header reads as empty and passes.
bool headers_allowed(const std::string& requested) {
  std::stringstream in(requested);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto name = trim_lower(item);
    if (name.empty()) continue;
    if (std::find(kHeaders.begin(), kHeaders.end(), name) == kHeaders.end()) return false;
  }
  return true;
}

}  // namespace

bool Cors::is_preflight(const Request& req) {
  // An OPTIONS request without both headers is not treated as a preflight.
  return req.method == "OPTIONS" && req.header("Origin") && req.header("Access-Control-Request-Method");
}

bool Cors::allowed(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

Reply Cors::answer_preflight(const Request& req) const {
  const auto origin = req.header("Origin").value_or("");
  const auto method = req.header("Access-Control-Request-Method").value_or("");
  // The method comparison is case-sensitive, so "get" is refused.
  const bool ok = allowed(origin) && std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end() &&
                  headers_allowed(req.header("Access-Control-Request-Headers").value_or(""));
  if (!ok) {
    auto refusal = Reply::forbidden("This cross-origin request is not allowed.");
    // Vary: Origin is sent even on refusal, so that a cache does not reuse this answer for another
    // origin.
    refusal.headers.emplace_back("Vary", "Origin");
    return refusal;
  }
  Reply granted;
  granted.status = 204;
  granted.content_type.clear();
  granted.headers = {{"Vary", "Origin"},
                     {"Access-Control-Allow-Origin", origin},
                     {"Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE"},
                     {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                     {"Access-Control-Max-Age", "600"}};
  return granted;
}

std::vector<std::pair<std::string, std::string>> Cors::grant(const Request& req) const {
  const auto origin = req.header("Origin");
  if (!origin || !allowed(*origin)) return {};
  return {{"Access-Control-Allow-Origin", *origin}, {"Vary", "Origin"}};
}

}  // namespace brimhale::http
