#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "http/cors.hpp"
#include "http/router.hpp"

namespace httplib {
class Server;
}

namespace brimhale::http {

// cpp-httplib underneath our router: every request goes through CORS, the
// router and the access log; refusals made by the library itself get the
// envelope too.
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
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace brimhale::http
