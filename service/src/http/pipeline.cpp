/*
 * Turns what a connection read into a Request and carries it through multipart parsing, CORS,
 * routing and the access log. answer parses a multipart body first, so a form that cannot be read
 * gets 400 before the router sees it. Preflights go to Cors alone, and every other reply gets the
 * origin's grant unless the handler set its own. refused runs only the grant and the log for
 * replies the server makes itself.
 */
#include "http/pipeline.hpp"

#include <cstdio>

#include "http/body_spool.hpp"
#include "http/client_address.hpp"
#include "http/multipart.hpp"
#include "http/target.hpp"

namespace brimhale::http {
namespace {

// A handler that granted the origin itself keeps its own grant.
void grant(Reply& reply, const Headers& headers) {
  for (const auto& [k, v] : reply.headers) {
    // Finding the handler's Access-Control-Allow-Origin skips all the grant's headers, not only
    // that one. The name is matched exactly, including case.
    if (k == "Access-Control-Allow-Origin") return;
  }
  reply.headers.insert(reply.headers.end(), headers.begin(), headers.end());
}

}  // namespace

Reply unreadable_request() {
  return Reply::error(400, "BAD_REQUEST", "The request could not be read.");
}

Request assemble_request(Incoming in, const std::vector<std::string>& trusted_proxies) {
  Request req;
  req.path = std::string(path_of(in.target));
  req.query = parse_query(query_of(in.target));
  req.method = std::move(in.method);
  req.headers = std::move(in.headers);
  req.client_address = real_client(in.peer, joined_values(req.headers, "X-Forwarded-For"), trusted_proxies);
  req.body = std::move(in.body);
  req.spooled = std::move(in.spooled);
  return req;
}

std::string access_log_line(std::string_view method, std::string_view path, int status, double ms,
                            std::string_view user) {
  char duration[32];
  // One decimal is kept: 12.345 ms becomes "12.3ms", giving lines such as `GET /items 200 12.3ms
  // user=-`.
  std::snprintf(duration, sizeof duration, "%.1fms", ms);
  std::string out;
  out.reserve(method.size() + path.size() + user.size() + 32);
  out.append(method).append(" ").append(path).append(" ").append(std::to_string(status)).append(" ");
  out.append(duration).append(" user=").append(user.empty() ? "-" : user);
  return out;
}

Pipeline::Pipeline(const Router& router, const Cors& cors, LogSink log)
    : router_(router), cors_(cors), log_(std::move(log)) {}

void Pipeline::log(std::string_view method, std::string_view path, int status, Clock::time_point start,
                   std::string_view user) const {
  const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  auto line = access_log_line(method, path, status, ms, user);
  // The sink receives the line without a trailing newline; only standard error gets one added.
  if (log_) return log_(line);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

Reply Pipeline::answer(Request& req, Clock::time_point start) const {
  const std::string method = req.method;
  if (method == "HEAD") req.method = "GET";
  Reply reply;
  std::string log_path = req.path, user;
  bool readable = true;
  if (const auto boundary = multipart_boundary(req.header("Content-Type").value_or(""))) {
    // The parts are read in place, from memory or from the body's file.
    std::shared_ptr<const void> held;
    std::string_view content;
    if (req.spooled) {
      content = req.spooled->view();
      // Each part shares ownership of the spool or the moved body through `held`, so the parts'
      // views outlive both this function and the request's own body field.
      held = req.spooled;
    } else {
      auto body = std::make_shared<const std::string>(std::move(req.body));
      // The moved-from string is cleared so the body is reliably empty, as it is for every
      // multipart request.
      req.body.clear();
      content = *body;
      held = std::move(body);
    }
    auto parts = parse_multipart(content, *boundary);
    readable = parts.has_value();
    if (parts) {
      for (auto& part : *parts) part.held = held;
      req.files = std::move(*parts);
    }
  }
  // Preflight replies get no grant appended here, and they are answered even when the form could
  // not be read.
  if (Cors::is_preflight(req)) {
    reply = cors_.answer_preflight(req);
  } else {
    if (readable) {
      auto outcome = router_.dispatch(req);
      reply = std::move(outcome.reply);
      // For preflights and unreadable forms, the raw request path stays as the logged path.
      log_path = std::move(outcome.log_path);
      user = std::move(outcome.user_id);
    } else {
      reply = unreadable_request();
    }
    grant(reply, cors_.grant(req));
  }
  log(method, log_path, reply.status, start, user);
  return reply;
}

void Pipeline::refused(Reply& reply, std::string_view method, std::string_view target, const Headers& headers,
                       Clock::time_point start) const {
  // A Request holding only the headers is enough for Cors to decide the grant.
  Request req;
  req.headers = headers;
  grant(reply, cors_.grant(req));
  log(method, path_of(target), reply.status, start, "");
}

}  // namespace brimhale::http
