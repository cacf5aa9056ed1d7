#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/clock.hpp"
#include "config/settings.hpp"

namespace brimhale::storage {
class Storage;
}
namespace brimhale::http {
class Router;
}

namespace brimhale::app {

// The whole service: storage, keys, routes and the HTTP server, built from
// settings. main() and the tests both start it this way.
class Service {
 public:
  // Throws std::runtime_error with a readable reason when it cannot start.
  // Everything reads the time from `clock`, which must outlive the service;
  // only tests hand in another than the machine's.
  explicit Service(config::Settings settings, const common::Clock& clock = common::system_clock());
  ~Service();

  // Binds the listen address (port 0 picks a free one); returns the port.
  int bind();
  // Serves until stop(); false when the server failed.
  bool run();
  void stop();
  void wait_until_ready() const;

  // The superadmin password generated on first start, once; else empty.
  const std::string& generated_admin_password() const { return generated_password_; }
  storage::Storage& storage();
  const config::Settings& settings() const;
  // The routes, as the server dispatches them (which lane each runs on).
  const http::Router& router() const;
  // Waits until the prompt sweeper has ended `rounds` rounds since the start
  // (the first runs at once), at most `at_most`; whether it has.
  bool wait_for_prompt_sweeps(int rounds, std::chrono::milliseconds at_most);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::string generated_password_;
};

}  // namespace brimhale::app
