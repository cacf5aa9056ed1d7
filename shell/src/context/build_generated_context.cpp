// Compiled into every library made by brimhale_add_embedded_context, beside
// the generated values it reads.
#include "acl/grant_resolution.hpp"
#include "context/compiled_values.hpp"
#include "context/generated_context.hpp"

namespace brimhale {
namespace {

// The parser's exceptions are rethrown as ConfigError, with the message naming which compiled
// value failed.
nlohmann::json parse_compiled(std::string_view text, const char* what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ConfigError(std::string("compiled ") + what + " does not parse: " + e.what());
  }
}

AccessControlData build_access_control() {
  AccessControlData data;
  // Manifests are keyed by name; emplace keeps the first entry if two share a name.
  for (const auto& source : parse_compiled(compiled::manifest_sources_json(), "manifests")) {
    auto manifest = manifest_from_source(source);
    data.manifests.emplace(manifest.name, std::move(manifest));
  }
  const auto tables = parse_compiled(compiled::access_tables_json(), "grant tables");
  data.grant_table = grant_table_from_json(tables.at("grantTable"));
  data.deny_table = grant_table_from_json(tables.at("denyTable"));
  data.has_app_commands = false;  // the application registers no commands of its own
  return data;
}

}  // namespace

// The configuration is parsed once and the same JSON is fed to both the record reader and the
// package reader. The asset table ends up owned by the context through EmbeddedAssets, while
// executable_icon and plugin_scripts are left empty.
GeneratedContext build_generated_context(EmbeddedAssetTable table) {
  const auto config = parse_compiled(compiled::app_config_json(), "configuration");
  GeneratedContext context;
  context.app_config = parse_app_config(config);
  context.package_info = package_info_from_config(config);
  context.access_control = build_access_control();
  context.default_window_icon = compiled::default_window_icon();
  context.asset_table = std::make_unique<EmbeddedAssets>(table);
  return context;
}

}  // namespace brimhale
