#pragma once
// The compiled configuration record and its parts.
#include "context/package_info.hpp"
#include "context/window_config.hpp"
#include "core/config_error.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brimhale {

// An absolute URL split into its parts (only what the record needs).
struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // "/" when the URL has none
  std::string query;
  bool operator==(const Url&) const = default;
};

// Parses "scheme://host[:port][/path][?query]"; nothing when it is not such a URL.
std::optional<Url> parse_url(std::string_view text);

struct LocalFileScheme {
  bool enabled = false;
  std::vector<std::string> scope;
};

struct SecuritySettings {
  std::optional<std::string> contentSecurityPolicy;
  std::optional<std::string> devContentSecurityPolicy;
  bool freezeObjectPrototype = false;
  std::optional<std::map<std::string, std::string>> extraHeaders;
  std::string pattern = "brownfield";
  LocalFileScheme localFileScheme;
  std::vector<nlohmann::json> inlineGrants;
};

struct ShellSettings {
  std::vector<MainWindowConfig> windowList;
  SecuritySettings securitySettings;
  bool globalScriptObject = false;
  std::optional<nlohmann::json> trayIconSettings;
};

struct BuildSettings {
  Url devServerUrl;
  std::filesystem::path frontendOutputDir;
};

struct WebviewRuntimeInstall {
  enum class Mode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };
  Mode mode = Mode::DownloadBootstrapper;
  bool silent = true;
  std::filesystem::path fixedRuntimePath;  // only for FixedRuntime
};

struct InstallerSettings {
  std::vector<std::string> iconFiles;
  WebviewRuntimeInstall webviewRuntimeInstall;
};

struct AppConfig {
  std::optional<std::string> appName;
  std::optional<std::string> appVersion;
  std::string appIdentifier;
  ShellSettings shellSettings;
  BuildSettings buildSettings;
  InstallerSettings installerSettings;
  std::map<std::string, nlohmann::json> pluginSettings;
};

// The update facility's settings, read from pluginSettings["updater"].
struct UpdaterPluginSettings {
  enum class InstallMode { Passive, BasicUi, Quiet };
  std::vector<std::string> endpoints;
  std::string pubkey;
  InstallMode windowsInstallMode = InstallMode::Passive;
  std::vector<std::string> windowsInstallerArgs;
  bool dangerousInsecureTransportProtocol = false;
  bool dangerousAcceptInvalidCerts = false;
  bool dangerousAcceptInvalidHostnames = false;
};

// Reads the updater object (types and known keys only; whether an endpoint may
// be used is the update facility's check). Throws ConfigError.
UpdaterPluginSettings parse_updater_settings(const nlohmann::json& object);

// Reads the configuration record from its compiled JSON form. Throws ConfigError.
AppConfig parse_app_config(const nlohmann::json& object);

// The package information of the same document: name and version from
// "appName"/"appVersion", the rest from "packageInfo". Throws ConfigError.
PackageInfo package_info_from_config(const nlohmann::json& object);

}  // namespace brimhale
