#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/cors.hpp"
#include "http/reply.hpp"
#include "http/request.hpp"
#include "http/router.hpp"

namespace brimhale::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// What the connection read of one request, before it becomes a `Request`.
struct Incoming {
  std::string method;
  std::string target;  // as sent: the encoded path and the query
  Headers headers;     // names as sent, in order
  std::string body;
  std::string peer;  // the address the connection comes from
  // Set instead of `body` when the body was received into a file.
  std::shared_ptr<const BodySpool> spooled{};
};

// Our Request from what the connection read: the path without the query,
// the query decoded, and the client behind trusted proxies (every
// X-Forwarded-For header, in order, read as one list).
Request assemble_request(Incoming in, const std::vector<std::string>& trusted_proxies);

// 400 for a request whose framing or form cannot be read.
Reply unreadable_request();

// The access-log line: method, path (secrets masked, no query), status, duration, user id.
std::string access_log_line(std::string_view method, std::string_view path, int status, double ms,
                            std::string_view user);

// Everything between the connection and the handler, without sockets: the
// multipart form, CORS, the router and the access log. The server calls it
// on the handler pool for each request it has read, and for the refusals it
// makes itself before handing a request on.
class Pipeline {
 public:
  using Clock = std::chrono::steady_clock;
  using LogSink = std::function<void(const std::string& line)>;

  // Lines go to standard error unless `log` says otherwise.
  Pipeline(const Router& router, const Cors& cors, LogSink log = {});

  // The answer to a whole request, first byte at `start`. HEAD is answered
  // as GET is (the server leaves out the body); the log names it HEAD.
  Reply answer(Request& req, Clock::time_point start) const;

  // A request refused before it was handed on (its body too large, its
  // header unreadable…): the origin's grant, and the log line.
  void refused(Reply& reply, std::string_view method, std::string_view target, const Headers& headers,
               Clock::time_point start) const;

 private:
  void log(std::string_view method, std::string_view path, int status, Clock::time_point start,
           std::string_view user) const;

  const Router& router_;
  const Cors& cors_;
  LogSink log_;
};

}  // namespace brimhale::http
