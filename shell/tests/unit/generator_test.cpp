// The configuration generator on a small configuration of its own
// (tests/unit/fixtures/config-small): what it compiles in is what the files
// and the build settings say, and the grants are resolved from the manifests.
#include <gtest/gtest.h>

#include "context/generated_context.hpp"

namespace brimhale {
namespace {

// Built once from the fixture configuration and shared by every test here.
const GeneratedContext& context() {
  static const GeneratedContext built = build_generated_context(embedded_asset_table());
  return built;
}

// Key for a command called from local pages; the grant and deny tables are keyed by name and
// execution context together.
CommandKey local(std::string name) {
  return {std::move(name), ExecutionContext::local()};
}

// Lists key names in table order, so a name appears once for each execution context it is keyed
// under.
std::vector<std::string> names_of(const GrantTable& table) {
  std::vector<std::string> names;
  for (const auto& [key, grants] : table) names.push_back(key.name);
  return names;
}

TEST(Generator, FillsInTheBuildSettings) {
  const auto& config = context().app_config;
  EXPECT_EQ(config.app_identifier, "org.example.fixture");
  const auto updater = parse_updater_settings(config.plugin_settings.at("updater"));
  EXPECT_EQ(updater.endpoints, std::vector<std::string>{"https://updates.example.org/fixture/latest.json"});
  EXPECT_FALSE(updater.pubkey.empty());
}

TEST(Generator, CompilesTheWindowsAndPackageAsWritten) {
  const auto& config = context().app_config;
  ASSERT_EQ(config.shell_settings.window_list.size(), 2U);
  const auto& panel = config.shell_settings.window_list[0];
  EXPECT_EQ(panel.label, "panel");
  // A fractional width is kept as written, not rounded.
  EXPECT_EQ(panel.width, 300.5);
  EXPECT_FALSE(panel.resizable);
  EXPECT_FALSE(panel.maximized);
  const auto& hidden = config.shell_settings.window_list[1];
  EXPECT_FALSE(hidden.create);
  EXPECT_EQ(hidden.url, (WindowUrl{WindowUrl::Kind::External, "https://example.com/help"}));
  EXPECT_TRUE(config.shell_settings.security_settings.freeze_object_prototype);
  EXPECT_EQ(context().package_info.name, "Fixture App");
  EXPECT_EQ(context().package_info.version.pre_release, "rc.1");
  EXPECT_EQ(context().package_info.project_name, "fixture");
}

TEST(Generator, ResolvesDefaultSetsThroughTheirManifests) {
  // core:default -> core:window:default (title, is_maximized) and
  // core:app:default (name); allow-version is granted by name; the remote
  // capability keys plugin:app|name a second time.
  EXPECT_EQ(names_of(context().access_control.grant_table),
            (std::vector<std::string>{"plugin:app|name", "plugin:app|name", "plugin:app|version",
                                      "plugin:window|is_maximized", "plugin:window|title"}));
  // The deny table holds only the command that a deny permission names.
  EXPECT_EQ(names_of(context().access_control.deny_table), std::vector<std::string>{"plugin:window|set_title"});
}

TEST(Generator, GrantsCarryTheCapabilitysWindowsAndContext) {
  const auto& table = context().access_control.grant_table;
  // The panel capability's grant: local context, window patterns panel and panel-*, no webview
  // patterns, and an empty fourth field.
  const CapabilityGrant panel{ExecutionContext::local(), {"panel", "panel-*"}, {}, std::nullopt};
  EXPECT_EQ(table.at(local("plugin:window|title")), std::vector<CapabilityGrant>{panel});
  // plugin:app|name is granted locally by one capability and to a remote
  // page by the other: two keys.
  const auto remote = ExecutionContext::remote("https://example.com/*");
  EXPECT_EQ(table.at(local("plugin:app|name")), std::vector<CapabilityGrant>{panel});
  EXPECT_EQ(table.at(CommandKey{"plugin:app|name", remote}),
            (std::vector<CapabilityGrant>{{remote, {"hidden"}, {}, std::nullopt}}));
}

TEST(Generator, TheCompiledTablesDecideCalls) {
  const auto& access = context().access_control;
  // panel-2 matches the panel-* pattern. hidden is in neither window list of the panel capability,
  // and the grant that names hidden is keyed by a remote context, so this local key finds nothing
  // for it.
  EXPECT_TRUE(access.resolve(local("plugin:window|title"), "panel-2", "panel-2"));
  EXPECT_FALSE(access.resolve(local("plugin:window|title"), "hidden", "hidden"));
  // set_title has no grant and sits in the deny table, so it is refused.
  EXPECT_FALSE(access.resolve(local("plugin:window|set_title"), "panel", "panel"));
}

TEST(Generator, ManifestsExpandToOneAllowAndOneDenyPerCommand) {
  // Permission ids come out in map order, so every allow- id precedes every deny- id and each
  // group is alphabetical.
  const auto& window = context().access_control.manifests.at("core:window");
  std::vector<std::string> ids;
  for (const auto& [id, permission] : window.permissions) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"allow-is-maximized", "allow-set-title", "allow-title", "deny-is-maximized",
                                           "deny-set-title", "deny-title"}));
  EXPECT_EQ(window.permissions.at("deny-set-title").commands.deny, std::vector<std::string>{"set_title"});
  // The default set keeps the order written in the manifest, title before is_maximized, unlike the
  // sorted ids.
  EXPECT_EQ(window.default_set->permissions, (std::vector<std::string>{"allow-title", "allow-is-maximized"}));
}

}  // namespace
}  // namespace brimhale
