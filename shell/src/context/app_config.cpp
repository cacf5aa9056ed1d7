/*
 * Turns the compiled JSON configuration into typed records and checks each value's type, allowed
 * names and shape as it goes. parse_app_config walks the top-level object with an ObjectReader and
 * hands each known section to a helper (read_shell, read_security, read_build, read_installer).
 * Each helper opens its own reader with a dotted field path such as "config.shellSettings", so a
 * failure names where it happened. Each reader is closed with finish() once every key it knows has
 * been taken. The two read overloads let the generic readers handle Url and MainWindowConfig
 * values. package_info_from_config reads the same document a second time, for name, version and
 * packageInfo.
 */
#include "context/app_config.hpp"

#include "core/json_reader.hpp"

#include <cctype>
#include <charconv>

namespace brimhale {
namespace {

using json_reader::fail;
using json_reader::ObjectReader;
using json_reader::read;

}  // namespace

// parse_window_config reports errors under the bare prefix "window"; catching its ConfigError and
// failing again with `where` makes the message carry this value's real path, such as its place in
// windowList.
void read(const nlohmann::json& j, const std::string& where, MainWindowConfig& out) {
  try {
    out = parse_window_config(j);
  } catch (const ConfigError& e) {
    fail(where, e.what());
  }
}

// Reading into a string first means a non-string value fails as a type error at `where` before any
// URL check runs.
void read(const nlohmann::json& j, const std::string& where, Url& out) {
  std::string text;
  read(j, where, text);
  const auto url = parse_url(text);
  if (!url) fail(where, "not a URL: " + text);
  out = *url;
}

std::optional<Url> parse_url(std::string_view text) {
  Url url;
  const auto colon = text.find("://");
  // A colon at index 0 means an empty scheme, as in "://host", which is rejected.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  url.scheme = std::string(text.substr(0, colon));
  for (char c : url.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = text.substr(colon + 3);
  // The query is cut off before the path and port are looked for, so a '/' or ':' inside the query
  // cannot be taken for either.
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  // When there is no slash, substr(0, npos) takes the whole remainder as the authority.
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // Authorities carrying user information ("user@host") are rejected outright.
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  // rfind takes the last colon as the port separator; any earlier colon stays in the host, where
  // the character check below rejects it.
  if (const auto port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
    const auto digits = authority.substr(port_colon + 1);
    std::uint16_t port = 0;
    // from_chars into a 16-bit unsigned reports out of range for values such as "70000" and
    // rejects a sign. Together with the empty and trailing-text checks, only a whole run of digits
    // up to 65535 is accepted.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    url.port = port;
    authority = authority.substr(0, port_colon);
  }
  if (authority.empty()) return std::nullopt;
  for (char c : authority) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return std::nullopt;
  }
  url.host = std::string(authority);
  return url;
}

// endpoints and pubkey must be present. The "windows" object and its keys are optional, and when
// installMode is absent the Passive default stays. installMode must be exactly one of three names;
// any other string fails.
UpdaterPluginSettings parse_updater_settings(const nlohmann::json& object) {
  UpdaterPluginSettings s;
  ObjectReader r(object, "pluginSettings.updater");
  r.required("endpoints", s.endpoints);
  r.required("pubkey", s.pubkey);
  // raw yields null when the key is absent, so the whole nested object is skipped and its defaults
  // kept.
  if (const auto* windows = r.raw("windows")) {
    ObjectReader w(*windows, r.field("windows"));
    if (const auto* mode = w.raw("installMode")) {
      std::string text;
      read(*mode, w.field("installMode"), text);
      if (text == "passive")
        s.windows_install_mode = UpdaterPluginSettings::InstallMode::Passive;
      else if (text == "basicUi")
        s.windows_install_mode = UpdaterPluginSettings::InstallMode::BasicUi;
      else if (text == "quiet")
        s.windows_install_mode = UpdaterPluginSettings::InstallMode::Quiet;
      else
        fail(w.field("installMode"), "unknown value " + text);
    }
    w.optional("installerArgs", s.windows_installer_args);
    w.finish();
  }
  r.optional("dangerousInsecureTransportProtocol", s.dangerous_insecure_transport_protocol);
  r.optional("dangerousAcceptInvalidCerts", s.dangerous_accept_invalid_certs);
  r.optional("dangerousAcceptInvalidHostnames", s.dangerous_accept_invalid_hostnames);
  r.finish();
  return s;
}

namespace {

// Each key is optional, and an absent one keeps the SecuritySettings default.
SecuritySettings read_security(const nlohmann::json& j, const std::string& where) {
  SecuritySettings s;
  ObjectReader r(j, where);
  r.optional("contentSecurityPolicy", s.content_security_policy);
  r.optional("devContentSecurityPolicy", s.dev_content_security_policy);
  r.optional("freezeObjectPrototype", s.freeze_object_prototype);
  r.optional("extraHeaders", s.extra_headers);
  r.optional("pattern", s.pattern);
  // The check runs after the optional read, so an absent "pattern" passes through its "brownfield"
  // default and any other given value fails.
  if (s.pattern != "brownfield") fail(r.field("pattern"), "only \"brownfield\" is supported");
  if (const auto* local = r.raw("localFileScheme")) {
    ObjectReader l(*local, r.field("localFileScheme"));
    l.optional("enabled", s.local_file_scheme.enabled);
    l.optional("scope", s.local_file_scheme.scope);
    l.finish();
  }
  r.optional("inlineGrants", s.inline_grants);
  r.finish();
  return s;
}

// windowList must be present. An absent securitySettings object leaves every security default in
// place rather than failing.
ShellSettings read_shell(const nlohmann::json& j, const std::string& where) {
  ShellSettings s;
  ObjectReader r(j, where);
  r.required("windowList", s.window_list);
  if (const auto* security = r.raw("securitySettings")) {
    s.security_settings = read_security(*security, r.field("securitySettings"));
  }
  r.optional("globalScriptObject", s.global_script_object);
  r.optional("trayIconSettings", s.tray_icon_settings);
  r.finish();
  return s;
}

// Both keys are required. The output directory is read as a string and then stored as a filesystem
// path.
BuildSettings read_build(const nlohmann::json& j, const std::string& where) {
  BuildSettings s;
  ObjectReader r(j, where);
  r.required("devServerUrl", s.dev_server_url);
  std::string dir;
  r.required("frontendOutputDir", dir);
  s.frontend_output_dir = dir;
  r.finish();
  return s;
}

// When webviewRuntimeInstall is absent, the defaults (DownloadBootstrapper, silent) stay. When it
// is present, "mode" must be one of the five names.
InstallerSettings read_installer(const nlohmann::json& j, const std::string& where) {
  using Mode = WebviewRuntimeInstall::Mode;
  InstallerSettings s;
  ObjectReader r(j, where);
  r.optional("iconFiles", s.icon_files);
  if (const auto* install = r.raw("webviewRuntimeInstall")) {
    ObjectReader w(*install, r.field("webviewRuntimeInstall"));
    std::string mode;
    w.required("mode", mode);
    if (mode == "downloadBootstrapper")
      s.webview_runtime_install.mode = Mode::DownloadBootstrapper;
    else if (mode == "embedBootstrapper")
      s.webview_runtime_install.mode = Mode::EmbedBootstrapper;
    else if (mode == "offlineInstaller")
      s.webview_runtime_install.mode = Mode::OfflineInstaller;
    else if (mode == "fixedRuntime")
      s.webview_runtime_install.mode = Mode::FixedRuntime;
    else if (mode == "skip")
      s.webview_runtime_install.mode = Mode::Skip;
    else
      fail(w.field("mode"), "unknown value " + mode);
    w.optional("silent", s.webview_runtime_install.silent);
    std::string path;
    // fixedRuntimePath is read whatever the mode; when it is absent the stored path is empty.
    w.optional("fixedRuntimePath", path);
    s.webview_runtime_install.fixed_runtime_path = path;
    w.finish();
  }
  r.finish();
  return s;
}

}  // namespace

// Only appIdentifier is required at the top level. Absent sections keep their defaults, so with no
// shellSettings the window list is empty.
AppConfig parse_app_config(const nlohmann::json& object) {
  AppConfig c;
  ObjectReader r(object, "config");
  r.optional("appName", c.app_name);
  r.optional("appVersion", c.app_version);
  r.required("appIdentifier", c.app_identifier);
  if (const auto* shell = r.raw("shellSettings")) c.shell_settings = read_shell(*shell, r.field("shellSettings"));
  if (const auto* build = r.raw("buildSettings")) c.build_settings = read_build(*build, r.field("buildSettings"));
  if (const auto* installer = r.raw("installerSettings")) {
    c.installer_settings = read_installer(*installer, r.field("installerSettings"));
  }
  r.optional("pluginSettings", c.plugin_settings);
  // The result is dropped; the call is there only for its effect on the reader, so the later
  // finish() treats this key as read.
  r.raw("packageInfo");  // read by the package information, not part of this record
  r.finish();
  return c;
}

// value() falls back to a JSON null, so a missing appName, appVersion or packageInfo is handed on
// as null to the readers instead of being skipped.
PackageInfo package_info_from_config(const nlohmann::json& object) {
  PackageInfo info;
  // nlohmann's value() throws its own type_error on a non-object, so this check must come first to
  // report the fault as a ConfigError.
  if (!object.is_object()) fail("config", "expected an object");
  std::string version;
  read(object.value("appName", nlohmann::json()), "config.appName", info.name);
  read(object.value("appVersion", nlohmann::json()), "config.appVersion", version);
  const auto parsed = parse_semantic_version(version);
  // The version must pass parse_semantic_version; "1.0" or "v1.0.0" fails here.
  if (!parsed) fail("config.appVersion", "not a semantic version: " + version);
  info.version = *parsed;
  const nlohmann::json package = object.value("packageInfo", nlohmann::json());
  ObjectReader r(package, "config.packageInfo");
  r.required("authors", info.authors);
  r.required("description", info.description);
  r.required("projectName", info.project_name);
  r.finish();
  return info;
}

}  // namespace brimhale
