#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "http/access.hpp"
#include "http/reply.hpp"
#include "http/request.hpp"

namespace brimhale::http {

inline constexpr const char* kApiPrefix = "/api/v1";
// The largest body a route takes unless it says otherwise: JSON objects of a
// few fields. Larger ones are refused before they are read.
inline constexpr size_t kJsonBodyLimit = 64 * 1024;
// Sign-in and renewal bodies: an e-mail and a password, or a token.
inline constexpr size_t kCredentialsBodyLimit = 4 * 1024;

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

// The handler threads a route runs on (http/lanes.hpp): the desk's lists
// (the bookings list with its search and filters, which the dashboard reads
// too) and the reports, which may take milliseconds, each run apart from
// everything else and from one another, so that no call waits behind work
// of another kind.
enum class Lane {
  Quick,
  Desk,
  Report,
  // Uploads, whose images are decoded: a small pool of their own, so that
  // no number of them holds up any other call.
  Upload,
};

// What the server knows of a route from the request's header alone.
struct RouteTraits {
  size_t body_limit = kJsonBodyLimit;
  Lane lane = Lane::Quick;
  bool bearer = false;
};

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
  // `body_limit` is the largest request body the route reads.
  void api(const std::string& method, const std::string& pattern, Access access, Handler handler,
           size_t body_limit = kJsonBodyLimit, Lane lane = Lane::Quick);
  // A route outside the API prefix (media files).
  void raw(const std::string& method, const std::string& pattern, Access access, Handler handler,
           size_t body_limit = kJsonBodyLimit, Lane lane = Lane::Quick);

  Dispatched dispatch(const Request& req) const;
  // The traits of the route a method and path reach; for a path that
  // reaches none, the defaults (it is answered 404 or 405 anyway).
  RouteTraits traits(std::string_view method, std::string_view path) const;
  // A bearer route's refusal of a missing or invalid token, as the
  // `Authorization` header alone shows it: answered before any body is read.
  std::optional<Reply> refuse_before_body(std::string_view authorization) const;
  // The same, and also a token whose account can no longer sign in
  // (deactivated, its family revoked): asks the store, so it is made on a
  // handler thread, for bodies worth refusing unread (uploads).
  std::optional<Reply> refuse_caller(std::string_view authorization) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
    size_t body_limit;
    Lane lane;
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
