/*
 * Checks the access-control data compiled into the shipped context and the pieces that build it.
 * It covers which commands window "main" may call, how resolve and allows decide a call from the
 * grant and deny tables, and how label patterns match. It also covers the shape of every
 * permission manifest and how resolve_capabilities expands permission references into keyed
 * grants. Tests of the shipped tables share one GeneratedContext through acl(), while resolution
 * and deny tests build their own small manifests or AccessControlData. Bad references and
 * malformed manifest sources must throw ConfigError, and a compiled grant table must survive a
 * round trip through JSON.
 */
#include "acl/access_control.hpp"
#include "acl/grant_resolution.hpp"
#include "context/generated_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using brimhale::CommandKey;
using brimhale::ExecutionContext;

// Built once on the first call; acl() hands out its access-control part by reference.
const brimhale::GeneratedContext& context() {
  static const brimhale::GeneratedContext built = brimhale::build_generated_context(brimhale::embedded_asset_table());
  return built;
}

const brimhale::AccessControlData& acl() {
  return context().access_control;
}

// Keys a command under the local execution context, the only context the shipped grants use.
CommandKey local(std::string name) {
  return {std::move(name), ExecutionContext::local()};
}

// The commands window "main" may call, by group.
const std::map<std::string, std::vector<std::string>> kGranted{
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "toolkit_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

TEST(GrantTable, HoldsExactlyTheGrantedCommandsInKeyOrder) {
  // Builds the expected names as plugin:<group>|<command>. Because kGranted is a map and each
  // group's list is alphabetical, the concatenation is already in key order.
  std::vector<std::string> expected;
  for (const auto& [group, commands] : kGranted) {
    for (const auto& command : commands) expected.push_back("plugin:" + group + "|" + command);
  }
  std::vector<std::string> actual;
  // Every shipped key must be local; a remote key would fail here and name the command.
  for (const auto& [key, grants] : acl().grant_table) {
    EXPECT_EQ(key.context, ExecutionContext::local()) << key.name;
    actual.push_back(key.name);
  }
  EXPECT_EQ(actual, expected);  // map order is key order; the expected list is sorted by group, then command
  // This also guards kGranted itself: a group list written out of order would make both lists
  // agree yet fail here.
  EXPECT_TRUE(std::is_sorted(actual.begin(), actual.end()));
}

TEST(GrantTable, EveryGrantIsToTheMainWindowAndNothingIsDenied) {
  // The only grant shape allowed: local context, a window list of exactly {"main"}, no webview
  // patterns, and an empty fourth field.
  const brimhale::CapabilityGrant expected{ExecutionContext::local(), {"main"}, {}, std::nullopt};
  for (const auto& [key, grants] : acl().grant_table) {
    SCOPED_TRACE(key.name);
    EXPECT_FALSE(grants.empty());
    for (const auto& grant : grants) EXPECT_EQ(grant, expected);
  }
  // With both scope maps empty and no app commands, the shipped rules consist of the grant table
  // alone.
  EXPECT_TRUE(acl().deny_table.empty());
  EXPECT_TRUE(acl().command_scopes.empty());
  EXPECT_TRUE(acl().global_scopes.empty());
  EXPECT_FALSE(acl().has_app_commands);
}

struct CallCase {
  std::string command;
  bool allowed;
};

// Lets gtest print a case by its command text instead of raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) {
  *os << c.command;
}

class MainWindowCalls : public testing::TestWithParam<CallCase> {};

TEST_P(MainWindowCalls, AreAllowedOnlyWhenGranted) {
  // resolve returns the matching grants, or nothing when the call is refused.
  const auto grants = acl().resolve(local(GetParam().command), "main", "main");
  EXPECT_EQ(grants.has_value(), GetParam().allowed);
  // The check each call makes gives the same verdict without the grants.
  EXPECT_EQ(acl().allows(local(GetParam().command), "main", "main"), GetParam().allowed);
  // An allowed call must come with at least one grant that justifies it.
  if (grants) {
    EXPECT_FALSE(grants->empty());
  }
}

// Matching is exact. The refused cases include a command in a granted group that is not itself
// granted, groups with no grants, a differently cased name, a name missing its plugin: prefix, an
// empty command after the bar, and an empty string.
INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowCalls,
    testing::Values(CallCase{"plugin:updater|check", true}, CallCase{"plugin:updater|download_and_install", true},
                    CallCase{"plugin:window|title", true}, CallCase{"plugin:app|toolkit_version", true},
                    CallCase{"plugin:resources|close", true}, CallCase{"plugin:window|set_title", false},
                    CallCase{"plugin:window|close", false}, CallCase{"plugin:webview|create_webview_window", false},
                    CallCase{"plugin:app|default_window_icon", false}, CallCase{"plugin:log|log", false},
                    CallCase{"plugin:process|restart", false}, CallCase{"plugin:window|Title", false},
                    CallCase{"window|title", false}, CallCase{"plugin:updater|", false}, CallCase{"", false}));

struct CallerCase {
  std::string window;
  std::string webview;
  bool allowed;
};

class Callers : public testing::TestWithParam<CallerCase> {};

TEST_P(Callers, OnlyTheWindowLabelMainMatches) {
  const auto& c = GetParam();
  EXPECT_EQ(acl().resolve(local("plugin:window|title"), c.window, c.webview).has_value(), c.allowed);
  EXPECT_EQ(acl().allows(local("plugin:window|title"), c.window, c.webview), c.allowed);
}

// Only the window label decides here, since the grant's only window pattern is the literal main. A
// webview label other than main still passes, while any other window label fails, including Main,
// main2 and an empty one.
INSTANTIATE_TEST_SUITE_P(Labels, Callers,
                         testing::Values(CallerCase{"main", "main", true}, CallerCase{"main", "other", true},
                                         CallerCase{"other", "main", false}, CallerCase{"settings", "settings", false},
                                         CallerCase{"Main", "Main", false}, CallerCase{"main2", "main2", false},
                                         CallerCase{"", "", false}));

TEST(Callers, ARemotePageFindsNoKey) {
  // The same command name under a remote context is a different key, and no shipped key is remote,
  // so both checks refuse even for window main.
  const CommandKey remote{"plugin:updater|check", ExecutionContext::remote("https://example.com/*")};
  EXPECT_FALSE(acl().resolve(remote, "main", "main").has_value());
  EXPECT_FALSE(acl().allows(remote, "main", "main"));
}

TEST(DenyTable, IsConsultedBeforeTheGrants) {
  // A hand-built table isolates how deny and grant entries interact from the shipped data.
  brimhale::AccessControlData data;
  const brimhale::CapabilityGrant grant{ExecutionContext::local(), {"main"}, {}, std::nullopt};
  data.grant_table[local("plugin:window|title")] = {grant};
  // title is both granted and denied for main, and the deny wins.
  data.deny_table[local("plugin:window|title")] = {grant};
  data.grant_table[local("plugin:window|theme")] = {grant};
  // theme's deny entry names only window other, so it does not match a call from main and the
  // grant stands.
  data.deny_table[local("plugin:window|theme")] = {{ExecutionContext::local(), {"other"}, {}, std::nullopt}};
  EXPECT_FALSE(data.resolve(local("plugin:window|title"), "main", "main").has_value());
  EXPECT_TRUE(data.resolve(local("plugin:window|theme"), "main", "main").has_value());
  EXPECT_FALSE(data.allows(local("plugin:window|title"), "main", "main"));
  EXPECT_TRUE(data.allows(local("plugin:window|theme"), "main", "main"));
}

TEST(DenyTable, AWebviewPatternAlsoMatches) {
  brimhale::AccessControlData data;
  // A grant with no window patterns and one webview pattern passes only when the webview label
  // matches panel-*, whatever the window label is.
  data.grant_table[local("plugin:app|name")] = {{ExecutionContext::local(), {}, {"panel-*"}, std::nullopt}};
  EXPECT_TRUE(data.resolve(local("plugin:app|name"), "main", "panel-1").has_value());
  EXPECT_FALSE(data.resolve(local("plugin:app|name"), "main", "main").has_value());
  EXPECT_TRUE(data.allows(local("plugin:app|name"), "main", "panel-1"));
  EXPECT_FALSE(data.allows(local("plugin:app|name"), "main", "main"));
}

struct GlobCase {
  std::string pattern, label;
  bool matches;
};

class LabelPatterns : public testing::TestWithParam<GlobCase> {};

TEST_P(LabelPatterns, Match) {
  EXPECT_EQ(brimhale::label_matches(GetParam().pattern, GetParam().label), GetParam().matches);
}

// '*' matches any run of characters, empty included, and '?' matches exactly one. The whole label
// must be covered, so main does not match mainx. a*b*c fails on acb: after a, and then b at the
// end, nothing is left for the final c. An empty pattern matches only the empty label.
INSTANTIATE_TEST_SUITE_P(Globs, LabelPatterns,
                         testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "mai", false},
                                         GlobCase{"main", "mainx", false}, GlobCase{"*", "", true},
                                         GlobCase{"*", "anything", true}, GlobCase{"m*n", "main", true},
                                         GlobCase{"m*n", "mainx", false}, GlobCase{"m?in", "main", true},
                                         GlobCase{"*-*", "a-b-c", true}, GlobCase{"a*b*c", "abxbc", true},
                                         GlobCase{"a*b*c", "acb", false}, GlobCase{"", "", true},
                                         GlobCase{"", "main", false}));

// ---- manifests ---------------------------------------------------------------

TEST(Manifests, HoldOneAllowAndOneDenyPermissionPerCommand) {
  // Keeps the loop below from passing with nothing to check.
  ASSERT_FALSE(acl().manifests.empty());
  for (const auto& [name, manifest] : acl().manifests) {
    SCOPED_TRACE(name);
    std::set<std::string> allowed, denied;
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(id, permission.identifier);
      // The id's prefix decides which command list must hold the single command and which must be
      // empty.
      const bool is_allow = id.starts_with("allow-");
      const auto& listed = is_allow ? permission.commands.allow : permission.commands.deny;
      const auto& other = is_allow ? permission.commands.deny : permission.commands.allow;
      ASSERT_EQ(listed.size(), 1u) << id;
      EXPECT_TRUE(other.empty()) << id;
      std::string dashed = listed[0];
      // Ids use dashes where command names use underscores, so set_title gives allow-set-title and
      // deny-set-title.
      std::replace(dashed.begin(), dashed.end(), '_', '-');
      EXPECT_EQ(id, (is_allow ? "allow-" : "deny-") + dashed);
      (is_allow ? allowed : denied).insert(listed[0]);
    }
    // Equal sets mean each command has both its allow and its deny permission, and no command has
    // only one side.
    EXPECT_EQ(allowed, denied);
    ASSERT_TRUE(manifest.default_set.has_value());
    // Each manifest must also carry a default set under the identifier default.
    EXPECT_EQ(manifest.default_set->identifier, "default");
  }
}

// ---- resolution ---------------------------------------------------------------

std::map<std::string, brimhale::PermissionManifest> small_manifests() {
  // Two manifests: core:window, with commands title and set_title and a default set of
  // allow-title; and core, with no commands and a default set that only refers to
  // core:window:default. So core:default resolves in two steps.
  std::map<std::string, brimhale::PermissionManifest> manifests;
  for (const auto& source :
       {nlohmann::json{{"name", "core:window"}, {"commands", {"title", "set_title"}}, {"default", {"allow-title"}}},
        nlohmann::json{
            {"name", "core"}, {"commands", nlohmann::json::array()}, {"default", {"core:window:default"}}}}) {
    auto manifest = brimhale::manifest_from_source(source);
    // Keyed by the name parsed from the source.
    manifests.emplace(manifest.name, std::move(manifest));
  }
  return manifests;
}

brimhale::Capability capability(std::vector<std::string> permissions) {
  // A capability for window main that sets no local key; the test below shows its grants keyed
  // under the local context.
  return brimhale::capability_from_source(
      {{"identifier", "test"}, {"windows", {"main"}}, {"permissions", std::move(permissions)}});
}

TEST(Resolution, DenyPermissionsFillTheDenyTable) {
  // core:default expands to core:window:default and then to allow-title, which grants
  // plugin:window|title. core:window:deny-set-title adds plugin:window|set_title to the deny
  // table. Nothing else is granted.
  const auto resolved =
      brimhale::resolve_capabilities(small_manifests(), {capability({"core:default", "core:window:deny-set-title"})});
  EXPECT_EQ(resolved.grants.size(), 1u);
  EXPECT_TRUE(resolved.grants.contains(local("plugin:window|title")));
  ASSERT_EQ(resolved.denies.size(), 1u);
  EXPECT_TRUE(resolved.denies.contains(local("plugin:window|set_title")));
}

TEST(Resolution, ARemoteCapabilityKeysItsGrantsByUrl) {
  // local false with remoteUrls keys the grant under the remote context for that URL pattern
  // instead of the local one.
  auto source = nlohmann::json{{"identifier", "web"},
                               {"windows", {"main"}},
                               {"local", false},
                               {"remoteUrls", {"https://example.com/*"}},
                               {"permissions", {"core:window:allow-title"}}};
  const auto resolved = brimhale::resolve_capabilities(small_manifests(), {brimhale::capability_from_source(source)});
  ASSERT_EQ(resolved.grants.size(), 1u);
  EXPECT_EQ(resolved.grants.begin()->first.context, ExecutionContext::remote("https://example.com/*"));
}

class BadReferences : public testing::TestWithParam<std::string> {};

TEST_P(BadReferences, FailTheBuild) {
  // Each bad reference must throw ConfigError rather than be skipped.
  EXPECT_THROW(brimhale::resolve_capabilities(small_manifests(), {capability({GetParam()})}), brimhale::ConfigError);
}

INSTANTIATE_TEST_SUITE_P(References, BadReferences,
                         testing::Values("core:nothing", "log:default", "core:window:allow-close", "allow-title",
                                         "core:window:"));

TEST(Resolution, ASetThatContainsItselfFailsTheBuild) {
  // Appending core:default to core:window's default set closes the cycle core:default ->
  // core:window:default -> core:default, which must be reported rather than expanded without end.
  auto manifests = small_manifests();
  manifests.at("core:window").default_set->permissions.push_back("core:default");
  EXPECT_THROW(brimhale::resolve_capabilities(manifests, {capability({"core:default"})}), brimhale::ConfigError);
}

TEST(Resolution, ManifestSourcesAreChecked) {
  // Refused sources: a command listed twice, a default set naming allow-b when b is not a listed
  // command, and an unknown key extra.
  EXPECT_THROW(
      brimhale::manifest_from_source({{"name", "x"}, {"commands", {"a", "a"}}, {"default", nlohmann::json::array()}}),
      brimhale::ConfigError);
  EXPECT_THROW(brimhale::manifest_from_source({{"name", "x"}, {"commands", {"a"}}, {"default", {"allow-b"}}}),
               brimhale::ConfigError);
  EXPECT_THROW(
      brimhale::manifest_from_source({{"name", "x"}, {"commands", {"a"}}, {"default", {"allow-a"}}, {"extra", 1}}),
      brimhale::ConfigError);
}

TEST(Resolution, CompiledTableReadsBackUnchanged) {
  const auto& table = acl().grant_table;
  // Serialising to JSON and reading it back must give an equal table.
  EXPECT_EQ(brimhale::grant_table_from_json(brimhale::grant_table_to_json(table)), table);
  brimhale::GrantTable remote;
  // A remote key with a webview list and a set fourth field covers the parts that the shipped
  // table leaves empty.
  remote[{"plugin:app|name", ExecutionContext::remote("https://x/*")}] = {
      {ExecutionContext::remote("https://x/*"), {"main"}, {"w"}, 7}};
  EXPECT_EQ(brimhale::grant_table_from_json(brimhale::grant_table_to_json(remote)), remote);
}

}  // namespace
