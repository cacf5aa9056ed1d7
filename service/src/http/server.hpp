#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "http/cors.hpp"
#include "http/router.hpp"

namespace brimhale::http {

// The HTTP server underneath our router: every request goes through CORS,
// the router and the access log; refusals made by the server library itself
// get the envelope too. Only server.cpp knows which library that is.
class Server {
 public:
  Server(const Router& router, Cors cors, size_t max_body_bytes);
  ~Server();

  // Port 0 picks a free one; returns the bound port, or -1.
  int bind(const std::string& host, int port);
  // Blocks until stop().
  bool run();
  void stop();
  void wait_until_ready() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brimhale::http
