#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "http/cors.hpp"
#include "http/router.hpp"

namespace brimhale::http {

// What a connection may cost before it is closed.
struct ServerLimits {
  // From a request's first byte to the end of its header.
  std::chrono::milliseconds header_timeout{10'000};
  // For the whole body, and for writing the whole answer.
  std::chrono::milliseconds body_timeout{30'000};
  // Waiting for the first byte of a request, on a new or kept-alive connection.
  std::chrono::milliseconds idle_timeout{15'000};
  size_t max_connections = 10'000;
  // Open connections of one client address (behind a trusted proxy, the
  // address it forwards): one client cannot take the whole of the above.
  size_t max_connections_per_address = 1000;
  size_t header_limit = 16 * 1024;
  // No body beyond this is read, whatever a route allows.
  size_t max_body = 64 * 1024 * 1024;
  // Peers whose X-Forwarded-For names the client.
  std::vector<std::string> trusted_proxies;
  // 0 picks from the number of cores.
  unsigned network_threads = 0;
  // The handler threads of the quick, desk and report lanes (http/lanes.hpp).
  unsigned handler_threads = 0;
  unsigned desk_threads = 0;
  unsigned report_threads = 0;
  // The threads uploads are handled (and their images decoded) on.
  unsigned upload_threads = 2;
  // Where bodies too long to keep in memory are received; empty keeps them in memory.
  std::filesystem::path spool_folder;
};

// The HTTP server underneath our router: every request goes through the
// pipeline (CORS, the router, the access log); refusals made by the server
// itself get the envelope too. Each lane's routes (the desk's lists, the
// reports, the rest) run on handler threads of their own; a bearer route's missing or invalid token is
// refused as soon as the header is in, before any body is read. Connections cost no thread while they wait: the network
// threads only read and write, and handlers run on a pool of their own
// (whose thread sends an answer the socket takes whole).
// Only server.cpp knows which library that is.
class Server {
 public:
  Server(const Router& router, Cors cors, ServerLimits limits);
  // The default limits, with bodies capped at `max_body_bytes`.
  Server(const Router& router, Cors cors, size_t max_body_bytes);
  ~Server();

  // Port 0 picks a free one; returns the bound port, or -1.
  int bind(const std::string& host, int port);
  // Blocks until stop() has drained the connections.
  bool run();
  // Stops accepting, closes idle connections at once and lets requests in
  // flight finish (each answered with Connection: close); run() returns when
  // they have, or after a short grace period.
  void stop();
  void wait_until_ready() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brimhale::http
