/*
 * Finds a request's real client by walking X-Forwarded-For from its right end past entries that
 * name trusted proxies, and does so only when the direct peer is itself trusted.
 */
#include "http/client_address.hpp"

#include <algorithm>

namespace brimhale::http {
namespace {

bool trusted(std::string_view address, const std::vector<std::string>& proxies) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string real_client(const std::string& peer, std::string_view forwarded_for,
                        const std::vector<std::string>& trusted_proxies) {
  if (!trusted(peer, trusted_proxies)) return peer;
  std::string client = peer;
  while (!forwarded_for.empty()) {
    const auto comma = forwarded_for.rfind(',');
    const auto hop = trim(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
    forwarded_for = comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
    // Empty entries, as between two adjacent commas, are skipped.
    if (hop.empty()) continue;
    client = std::string(hop);
    // With the header "a, p" where p is a trusted proxy, p is passed and a is returned; if every
    // hop is trusted, the leftmost one is returned.
    if (!trusted(hop, trusted_proxies)) break;
  }
  return client;
}

}  // namespace brimhale::http
