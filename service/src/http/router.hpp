#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/access.hpp"
#include "http/reply.hpp"
#include "http/request.hpp"

namespace brimhale::http {

inline constexpr const char* kApiPrefix = "/api/v1";

// What a handler sees of its request.
struct Context {
  const Request& request;
  std::unordered_map<std::string, std::string> params;  // path parameters, decoded
  std::optional<Caller> caller;                         // set on bearer routes
  std::string property_id;                              // set on property-bound routes

  const std::string& param(const std::string& name) const { return params.at(name); }
  std::optional<std::string> query(const std::string& name) const;
};

using Handler = std::function<Reply(Context&)>;

// The outcome of one request, with what the access log may show of it.
struct Dispatched {
  Reply reply;
  std::string log_path;  // the path with secret parameters masked
  std::string user_id;
};

class Router {
 public:
  // `path_secret` is what kPathSecret routes compare their `{secret}` with.
  Router(const TokenVerifier& tokens, std::set<std::string> property_ids, std::string path_secret);

  // `pattern` is relative to the API prefix; "{name}" segments are parameters.
  void api(const std::string& method, const std::string& pattern, Access access, Handler handler);
  // A route outside the API prefix (media files).
  void raw(const std::string& method, const std::string& pattern, Access access, Handler handler);

  Dispatched dispatch(const Request& req) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
  };
  std::optional<Reply> admit(const Route& route, Context& ctx) const;

  const TokenVerifier& tokens_;
  std::set<std::string> property_ids_;
  std::string path_secret_;
  std::vector<Route> routes_;
};

// Parameters whose values must never reach the log.
bool is_secret_parameter(const std::string& name);

}  // namespace brimhale::http
