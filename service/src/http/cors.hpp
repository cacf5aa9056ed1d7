#pragma once

#include <string>
#include <utility>
#include <vector>

#include "http/reply.hpp"
#include "http/request.hpp"

namespace brimhale::http {

// Cross-origin rules: only the console's origins, only the methods and
// request headers the console uses.
class Cors {
 public:
  explicit Cors(std::vector<std::string> allowed_origins) : origins_(std::move(allowed_origins)) {}

  static bool is_preflight(const Request& req);
  // Answers a preflight: 204 with the grants, or 403 without any.
  Reply answer_preflight(const Request& req) const;
  // The headers that grant an ordinary answer to an allowed origin; none for
  // another origin or a request without one.
  std::vector<std::pair<std::string, std::string>> grant(const Request& req) const;

 private:
  bool allowed(const std::string& origin) const;
  std::vector<std::string> origins_;
};

}  // namespace brimhale::http
