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
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  bool freeze_object_prototype = false;
  std::optional<std::map<std::string, std::string>> extra_headers;
  std::string pattern = "brownfield";
  LocalFileScheme local_file_scheme;
  std::vector<nlohmann::json> inline_grants;
};

struct ShellSettings {
  std::vector<MainWindowConfig> window_list;
  SecuritySettings security_settings;
  bool global_script_object = false;
  std::optional<nlohmann::json> tray_icon_settings;
};

struct BuildSettings {
  Url dev_server_url;
  std::filesystem::path frontend_output_dir;
};

struct WebviewRuntimeInstall {
  enum class Mode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };
  Mode mode = Mode::DownloadBootstrapper;
  bool silent = true;
  std::filesystem::path fixed_runtime_path;  // only for FixedRuntime
};

struct InstallerSettings {
  std::vector<std::string> icon_files;
  WebviewRuntimeInstall webview_runtime_install;
};

struct AppConfig {
  std::optional<std::string> app_name;
  std::optional<std::string> app_version;
  std::string app_identifier;
  ShellSettings shell_settings;
  BuildSettings build_settings;
  InstallerSettings installer_settings;
  std::map<std::string, nlohmann::json> plugin_settings;
};

// The update facility's settings, read from pluginSettings["updater"].
struct UpdaterPluginSettings {
  enum class InstallMode { Passive, BasicUi, Quiet };
  std::vector<std::string> endpoints;
  std::string pubkey;
  InstallMode windows_install_mode = InstallMode::Passive;
  std::vector<std::string> windows_installer_args;
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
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
