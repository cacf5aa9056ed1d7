#pragma once
// The HTTP client of the update facility, over libcurl: certificates and
// host names are checked against the system's authorities (a test build
// may add one CA file at compile time; a shipped build never does).
#include <chrono>
#include <memory>
#include <string>

#include "updater/http_transport.hpp"

namespace brimhale::updater {

struct CurlTransportOptions {
  bool allow_plain_http = false;      // dangerous_insecure_transport_protocol
  bool accept_invalid_certs = false;  // dangerous_accept_invalid_certs
  bool accept_invalid_hostnames = false;
  std::string user_agent;
  // Our own time limits, whatever the caller's time-out: the connection
  // (TLS handshake included) within connect_timeout, and a transfer that
  // stays below low_speed_limit bytes a second for low_speed_time ends.
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(BRIMHALE_UPDATER_CONNECT_TIMEOUT)};
  long low_speed_limit = BRIMHALE_UPDATER_LOW_SPEED_LIMIT;
  std::chrono::seconds low_speed_time{BRIMHALE_UPDATER_LOW_SPEED_TIME};
};

std::unique_ptr<HttpTransport> make_curl_transport(CurlTransportOptions options);

}  // namespace brimhale::updater
