#include "http/cors.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "http/reply.hpp"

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

bool Cors::is_preflight(const httplib::Request& req) {
  return req.method == "OPTIONS" && req.has_header("Origin") && req.has_header("Access-Control-Request-Method");
}

bool Cors::allowed(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void Cors::answer_preflight(const httplib::Request& req, httplib::Response& res) const {
  const auto origin = req.get_header_value("Origin");
  const auto method = req.get_header_value("Access-Control-Request-Method");
  const bool ok = allowed(origin) && std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end() &&
                  headers_allowed(req.get_header_value("Access-Control-Request-Headers"));
  res.set_header("Vary", "Origin");
  if (!ok) {
    const auto refusal = Reply::forbidden("This cross-origin request is not allowed.");
    res.status = refusal.status;
    res.set_content(refusal.body, refusal.content_type);
    return;
  }
  res.status = 204;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE");
  res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
  res.set_header("Access-Control-Max-Age", "600");
}

void Cors::decorate(const httplib::Request& req, httplib::Response& res) const {
  if (res.has_header("Access-Control-Allow-Origin") || !req.has_header("Origin")) return;
  const auto origin = req.get_header_value("Origin");
  if (!allowed(origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
}

}  // namespace brimhale::http
