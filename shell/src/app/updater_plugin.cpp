#include "app/updater_plugin.hpp"

#include <sodium.h>

#include <vector>

namespace brimhale::app {
namespace {

// Standard base64, padding optional; nothing when the text is not base64.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text) {
  std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 &&
      sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  if (end != text.data() + text.size()) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// A minisign public-key file: a comment line, then base64 of "Ed", the
// 8-byte key id and the 32-byte Ed25519 key.
Status checkPublicKey(std::string_view pubkey) {
  constexpr std::size_t kKeyBytes = 2 + 8 + 32;
  auto file = decodeBase64(pubkey);
  if (!file) return Failure{"the public key is not base64"};
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto firstBreak = text.find('\n');
  if (!text.starts_with("untrusted comment:") || firstBreak == std::string_view::npos)
    return Failure{"the public key has no comment line"};
  std::string_view keyLine = text.substr(firstBreak + 1);
  if (keyLine.ends_with('\n')) keyLine.remove_suffix(1);
  auto key = decodeBase64(keyLine);
  if (!key || key->size() != kKeyBytes || (*key)[0] != 'E' || (*key)[1] != 'd')
    return Failure{"the public key is not an Ed25519 minisign key"};
  return success();
}

class UpdaterPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string name() const override { return "updater"; }

  Status initialize(const PluginEnvironment& environment) override {
    return checkUpdaterSettings(environment.context.appConfig);
  }

  std::optional<bridge::Answer> handle(std::string_view, const bridge::Call&, const PluginEnvironment&) override {
    return std::nullopt;
  }
};

}  // namespace

Status checkUpdaterSettings(const AppConfig& config) {
  auto entry = config.pluginSettings.find("updater");
  if (entry == config.pluginSettings.end()) return Failure{"its settings are missing"};
  UpdaterPluginSettings settings;
  try {
    settings = parse_updater_settings(entry->second);
  } catch (const ConfigError& error) {
    return Failure{std::string("its settings do not parse: ") + error.what()};
  }
  if (settings.endpoints.empty()) return Failure{"no update endpoint is configured"};
  for (const auto& endpoint : settings.endpoints) {
    auto url = parse_url(endpoint);
    if (!url) return Failure{"the update endpoint \"" + endpoint + "\" is not a URL"};
    if (url->scheme != "https" && !settings.dangerousInsecureTransportProtocol)
      return Failure{"the update endpoint \"" + endpoint + "\" does not use HTTPS"};
  }
  return checkPublicKey(settings.pubkey);
}

std::unique_ptr<Plugin> updaterPlugin() {
  return std::make_unique<UpdaterPlugin>();
}

}  // namespace brimhale::app
