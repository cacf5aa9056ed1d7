#include "app/updater_plugin.hpp"

#include <sodium.h>

#include <vector>

namespace brimhale::app {
namespace {

// Standard base64, padding optional; nothing when the text is not base64.
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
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
Status check_public_key(std::string_view pubkey) {
  constexpr std::size_t kKeyBytes = 2 + 8 + 32;
  auto file = decode_base64(pubkey);
  if (!file) return Failure{"the public key is not base64"};
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto first_break = text.find('\n');
  if (!text.starts_with("untrusted comment:") || first_break == std::string_view::npos)
    return Failure{"the public key has no comment line"};
  std::string_view key_line = text.substr(first_break + 1);
  if (key_line.ends_with('\n')) key_line.remove_suffix(1);
  auto key = decode_base64(key_line);
  if (!key || key->size() != kKeyBytes || (*key)[0] != 'E' || (*key)[1] != 'd')
    return Failure{"the public key is not an Ed25519 minisign key"};
  return success();
}

class UpdaterPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string name() const override { return "updater"; }

  Status initialize(const PluginEnvironment& environment) override {
    return check_updater_settings(environment.context.app_config);
  }

  std::optional<bridge::Answer> handle(std::string_view, const bridge::Call&, const PluginEnvironment&) override {
    return std::nullopt;
  }
};

}  // namespace

Status check_updater_settings(const AppConfig& config) {
  auto entry = config.plugin_settings.find("updater");
  if (entry == config.plugin_settings.end()) return Failure{"its settings are missing"};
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
    if (url->scheme != "https" && !settings.dangerous_insecure_transport_protocol)
      return Failure{"the update endpoint \"" + endpoint + "\" does not use HTTPS"};
  }
  return check_public_key(settings.pubkey);
}

std::unique_ptr<Plugin> updater_plugin() {
  return std::make_unique<UpdaterPlugin>();
}

}  // namespace brimhale::app
