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

void read(const nlohmann::json& j, const std::string& where, MainWindowConfig& out) {
  try {
    out = parse_window_config(j);
  } catch (const ConfigError& e) {
    fail(where, e.what());
  }
}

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
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  url.scheme = std::string(text.substr(0, colon));
  for (char c : url.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = text.substr(colon + 3);
  if (const auto q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
    const auto digits = authority.substr(portColon + 1);
    std::uint16_t port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    url.port = port;
    authority = authority.substr(0, portColon);
  }
  if (authority.empty()) return std::nullopt;
  for (char c : authority) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return std::nullopt;
  }
  url.host = std::string(authority);
  return url;
}

UpdaterPluginSettings parse_updater_settings(const nlohmann::json& object) {
  UpdaterPluginSettings s;
  ObjectReader r(object, "pluginSettings.updater");
  r.required("endpoints", s.endpoints);
  r.required("pubkey", s.pubkey);
  if (const auto* windows = r.raw("windows")) {
    ObjectReader w(*windows, r.field("windows"));
    if (const auto* mode = w.raw("installMode")) {
      std::string text;
      read(*mode, w.field("installMode"), text);
      if (text == "passive")
        s.windowsInstallMode = UpdaterPluginSettings::InstallMode::Passive;
      else if (text == "basicUi")
        s.windowsInstallMode = UpdaterPluginSettings::InstallMode::BasicUi;
      else if (text == "quiet")
        s.windowsInstallMode = UpdaterPluginSettings::InstallMode::Quiet;
      else
        fail(w.field("installMode"), "unknown value " + text);
    }
    w.optional("installerArgs", s.windowsInstallerArgs);
    w.finish();
  }
  r.optional("dangerousInsecureTransportProtocol", s.dangerousInsecureTransportProtocol);
  r.optional("dangerousAcceptInvalidCerts", s.dangerousAcceptInvalidCerts);
  r.optional("dangerousAcceptInvalidHostnames", s.dangerousAcceptInvalidHostnames);
  r.finish();
  return s;
}

namespace {

SecuritySettings read_security(const nlohmann::json& j, const std::string& where) {
  SecuritySettings s;
  ObjectReader r(j, where);
  r.optional("contentSecurityPolicy", s.contentSecurityPolicy);
  r.optional("devContentSecurityPolicy", s.devContentSecurityPolicy);
  r.optional("freezeObjectPrototype", s.freezeObjectPrototype);
  r.optional("extraHeaders", s.extraHeaders);
  r.optional("pattern", s.pattern);
  if (s.pattern != "brownfield") fail(r.field("pattern"), "only \"brownfield\" is supported");
  if (const auto* local = r.raw("localFileScheme")) {
    ObjectReader l(*local, r.field("localFileScheme"));
    l.optional("enabled", s.localFileScheme.enabled);
    l.optional("scope", s.localFileScheme.scope);
    l.finish();
  }
  r.optional("inlineGrants", s.inlineGrants);
  r.finish();
  return s;
}

ShellSettings read_shell(const nlohmann::json& j, const std::string& where) {
  ShellSettings s;
  ObjectReader r(j, where);
  r.required("windowList", s.windowList);
  if (const auto* security = r.raw("securitySettings")) {
    s.securitySettings = read_security(*security, r.field("securitySettings"));
  }
  r.optional("globalScriptObject", s.globalScriptObject);
  r.optional("trayIconSettings", s.trayIconSettings);
  r.finish();
  return s;
}

BuildSettings read_build(const nlohmann::json& j, const std::string& where) {
  BuildSettings s;
  ObjectReader r(j, where);
  r.required("devServerUrl", s.devServerUrl);
  std::string dir;
  r.required("frontendOutputDir", dir);
  s.frontendOutputDir = dir;
  r.finish();
  return s;
}

InstallerSettings read_installer(const nlohmann::json& j, const std::string& where) {
  using Mode = WebviewRuntimeInstall::Mode;
  InstallerSettings s;
  ObjectReader r(j, where);
  r.optional("iconFiles", s.iconFiles);
  if (const auto* install = r.raw("webviewRuntimeInstall")) {
    ObjectReader w(*install, r.field("webviewRuntimeInstall"));
    std::string mode;
    w.required("mode", mode);
    if (mode == "downloadBootstrapper")
      s.webviewRuntimeInstall.mode = Mode::DownloadBootstrapper;
    else if (mode == "embedBootstrapper")
      s.webviewRuntimeInstall.mode = Mode::EmbedBootstrapper;
    else if (mode == "offlineInstaller")
      s.webviewRuntimeInstall.mode = Mode::OfflineInstaller;
    else if (mode == "fixedRuntime")
      s.webviewRuntimeInstall.mode = Mode::FixedRuntime;
    else if (mode == "skip")
      s.webviewRuntimeInstall.mode = Mode::Skip;
    else
      fail(w.field("mode"), "unknown value " + mode);
    w.optional("silent", s.webviewRuntimeInstall.silent);
    std::string path;
    w.optional("fixedRuntimePath", path);
    s.webviewRuntimeInstall.fixedRuntimePath = path;
    w.finish();
  }
  r.finish();
  return s;
}

}  // namespace

AppConfig parse_app_config(const nlohmann::json& object) {
  AppConfig c;
  ObjectReader r(object, "config");
  r.optional("appName", c.appName);
  r.optional("appVersion", c.appVersion);
  r.required("appIdentifier", c.appIdentifier);
  if (const auto* shell = r.raw("shellSettings")) c.shellSettings = read_shell(*shell, r.field("shellSettings"));
  if (const auto* build = r.raw("buildSettings")) c.buildSettings = read_build(*build, r.field("buildSettings"));
  if (const auto* installer = r.raw("installerSettings")) {
    c.installerSettings = read_installer(*installer, r.field("installerSettings"));
  }
  r.optional("pluginSettings", c.pluginSettings);
  r.raw("packageInfo");  // read by the package information, not part of this record
  r.finish();
  return c;
}

PackageInfo package_info_from_config(const nlohmann::json& object) {
  PackageInfo info;
  if (!object.is_object()) fail("config", "expected an object");
  std::string version;
  read(object.value("appName", nlohmann::json()), "config.appName", info.name);
  read(object.value("appVersion", nlohmann::json()), "config.appVersion", version);
  const auto parsed = parse_semantic_version(version);
  if (!parsed) fail("config.appVersion", "not a semantic version: " + version);
  info.version = *parsed;
  const nlohmann::json package = object.value("packageInfo", nlohmann::json());
  ObjectReader r(package, "config.packageInfo");
  r.required("authors", info.authors);
  r.required("description", info.description);
  r.required("projectName", info.projectName);
  r.finish();
  return info;
}

}  // namespace brimhale
