#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mpesa/outcome.hpp"

namespace brimhale::mpesa {

// One HTTP exchange over libcurl. TLS peers are always verified (chain and
// host name); `ca_file` adds trust anchors in place of the system's.
struct WebCall {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string ca_file;
  bool require_tls = true;  // refuse plain http
  long timeout_seconds = 30;
};

struct WebAnswer {
  long status = 0;
  std::string body;
};

// Fails on transport errors only; any HTTP status is an answer.
Outcome<WebAnswer> perform(const WebCall& call);

}  // namespace brimhale::mpesa
