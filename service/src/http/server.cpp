#include "http/server.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace brimhale::http {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One request's trace, kept on the worker thread from routing to logging.
struct Trace {
  SteadyClock::time_point start{};
  std::string log_path;
  std::string user_id;
};
thread_local Trace trace;

void write(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k, v);
  if (!reply.content_type.empty()) res.set_content(reply.body, reply.content_type);
}

void grant(httplib::Response& res, const std::vector<std::pair<std::string, std::string>>& headers) {
  if (res.has_header("Access-Control-Allow-Origin")) return;
  for (const auto& [k, v] : headers) res.set_header(k, v);
}

Reply library_refusal(int status) {
  switch (status) {
    case 413:
      return Reply::error(413, "PAYLOAD_TOO_LARGE", "The request body is too large.");
    case 404:
      return Reply::not_found("No such endpoint.");
    case 414:
      return Reply::error(414, "URI_TOO_LONG", "The request address is too long.");
    default:
      return status >= 500 ? Reply::internal() : Reply::error(status, "BAD_REQUEST", "The request could not be read.");
  }
}

std::string path_only(const httplib::Request& req) {
  const auto& t = req.target.empty() ? req.path : req.target;
  return t.substr(0, t.find('?'));
}

// Our request, from the library's; the body only when the router needs it.
Request to_request(const httplib::Request& req, bool with_body) {
  Request out;
  out.method = req.method;
  out.path = path_only(req);
  out.query.assign(req.params.begin(), req.params.end());
  out.headers.assign(req.headers.begin(), req.headers.end());
  out.client_address = req.remote_addr;
  if (with_body) {
    out.body = req.body;
    for (const auto& [name, file] : req.files)
      out.files.push_back({name, file.filename, file.content_type, file.content});
  }
  return out;
}

}  // namespace

struct Server::Impl {
  httplib::Server server;
};

Server::Server(const Router& router, Cors cors, size_t max_body_bytes) : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->server;
  s.set_payload_max_length(max_body_bytes);
  s.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
  // A kept-alive connection holds its worker; closing it after 100 requests
  // lets clients beyond the pool's size take their turn.
  s.set_keep_alive_max_count(100);
  // Headers and body go out in separate writes; without this each answer
  // waits for the peer's delayed ACK.
  s.set_tcp_nodelay(true);
  // Workers mostly wait on their connections, so there are more of them than
  // cores. The library owns the queue it is handed.
  const unsigned workers = std::max(16u, 4 * std::thread::hardware_concurrency());
  s.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };

  const auto dispatch = [&router, cors](const httplib::Request& raw, httplib::Response& res) {
    const auto req = to_request(raw, true);
    auto outcome = router.dispatch(req);
    trace.log_path = std::move(outcome.log_path);
    trace.user_id = std::move(outcome.user_id);
    write(res, outcome.reply);
    grant(res, cors.grant(req));
  };

  s.set_pre_routing_handler([cors, dispatch](const httplib::Request& raw, httplib::Response& res) {
    trace = Trace{SteadyClock::now(), path_only(raw), ""};
    if (raw.method == "OPTIONS") {
      if (const auto req = to_request(raw, false); Cors::is_preflight(req)) {
        write(res, cors.answer_preflight(req));
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Without Content-Length or Transfer-Encoding a request has no body, the
    // way browsers send a PATCH without one; the library would wait for a
    // body until its read timeout, so such a request is answered here.
    if (!raw.has_header("Content-Length") && !raw.has_header("Transfer-Encoding") &&
        (raw.method == "PATCH" || raw.method == "POST" || raw.method == "PUT")) {
      dispatch(raw, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  s.Get(".*", dispatch);
  s.Post(".*", dispatch);
  s.Patch(".*", dispatch);
  s.Delete(".*", dispatch);
  s.Put(".*", dispatch);
  s.Options(".*", dispatch);

  // Called for every answer of 400 and above; fills in what the library
  // refused on its own (oversized bodies, unreadable requests).
  s.set_error_handler(httplib::Server::HandlerWithResponse([cors](const httplib::Request& raw, httplib::Response& res) {
    if (res.body.empty()) write(res, library_refusal(res.status));
    // A refused preflight must carry no grant at all.
    if (const auto req = to_request(raw, false); !Cors::is_preflight(req)) grant(res, cors.grant(req));
    return httplib::Server::HandlerResponse::Handled;
  }));

  s.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { write(res, Reply::internal()); });

  s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    const auto ms = trace.start == SteadyClock::time_point{}
                        ? 0.0
                        : std::chrono::duration<double, std::milli>(SteadyClock::now() - trace.start).count();
    const auto& path = trace.log_path.empty() ? path_only(req) : trace.log_path;
    std::fprintf(stderr, "%s %s %d %.1fms user=%s\n", req.method.c_str(), path.c_str(), res.status, ms,
                 trace.user_id.empty() ? "-" : trace.user_id.c_str());
    trace = Trace{};
  });
}

Server::~Server() = default;

int Server::bind(const std::string& host, int port) {
  if (port == 0) return impl_->server.bind_to_any_port(host);
  return impl_->server.bind_to_port(host, port) ? port : -1;
}

bool Server::run() {
  return impl_->server.listen_after_bind();
}

void Server::stop() {
  impl_->server.stop();
}

void Server::wait_until_ready() const {
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace brimhale::http
