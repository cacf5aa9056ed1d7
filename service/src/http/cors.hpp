#pragma once

#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace brimhale::http {

// Cross-origin rules: only the console's origins, only the methods and
// request headers the console uses.
class Cors {
 public:
  explicit Cors(std::vector<std::string> allowed_origins) : origins_(std::move(allowed_origins)) {}

  static bool is_preflight(const httplib::Request& req);
  // Answers a preflight: 204 with the grants, or 403 without any.
  void answer_preflight(const httplib::Request& req, httplib::Response& res) const;
  // Grants an ordinary answer to an allowed origin.
  void decorate(const httplib::Request& req, httplib::Response& res) const;

 private:
  bool allowed(const std::string& origin) const;
  std::vector<std::string> origins_;
};

}  // namespace brimhale::http
