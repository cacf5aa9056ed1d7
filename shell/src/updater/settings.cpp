/*
 * Checks the updater settings at start-up. There must be at least one endpoint, each must be a URL
 * using https unless insecure transport is allowed, and the public key must decode as a minisign
 * key. The first problem found is returned as the failure.
 */
#include "updater/settings.hpp"

#include "updater/minisign.hpp"

namespace brimhale::updater {

Status check_updater_settings(const UpdaterPluginSettings& settings) {
  if (settings.endpoints.empty()) return Failure{"no update endpoint is configured"};
  for (const auto& endpoint : settings.endpoints) {
    const auto url = parse_url(endpoint);
    if (!url) return Failure{"the update endpoint \"" + endpoint + "\" is not a URL"};
    if (url->scheme != "https" && !settings.dangerous_insecure_transport_protocol) {
      return Failure{"the update endpoint \"" + endpoint + "\" does not use HTTPS"};
    }
  }
  if (auto key = read_configured_public_key(settings.pubkey); !key) {
    return Failure{"the public key is not a minisign public key: " + key.error()};
  }
  return success();
}

}  // namespace brimhale::updater
