#pragma once
// The HTTP client of the update facility, over libcurl: certificates and
// host names are checked against the system's authorities (a test build
// may add one CA file at compile time; a shipped build never does).
#include <memory>

#include "updater/http_transport.hpp"

namespace brimhale::updater {

struct CurlTransportOptions {
  bool allow_plain_http = false;      // dangerous_insecure_transport_protocol
  bool accept_invalid_certs = false;  // dangerous_accept_invalid_certs
  bool accept_invalid_hostnames = false;
  std::string user_agent;
};

std::unique_ptr<HttpTransport> make_curl_transport(CurlTransportOptions options);

}  // namespace brimhale::updater
