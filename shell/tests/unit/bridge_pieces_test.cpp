// The small pieces the bridge and start-up rest on: command names, the
// bridge key, the page script, the updater's settings check and the
// storage folders.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/application.hpp"
#include "app/storage_paths.hpp"
#include "app/updater_plugin.hpp"
#include "bridge/bridge_key.hpp"
#include "bridge/command_name.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/page_script.hpp"
#include "fake_platform.hpp"
#include "updater_fakes.hpp"
#include "updater_test_support.hpp"

namespace brimhale {
namespace {

// One row of the command-name table: the raw name, the group expected after the "plugin:" prefix
// (nullopt when there is no such prefix) and the command part that follows.
struct NameCase {
  std::string name;
  std::optional<std::string> group;
  std::string command;
};

class CommandNames : public ::testing::TestWithParam<NameCase> {};

// parse_command_name must keep the whole input in `full` unchanged while splitting it into group
// and command, so every row checks all three fields.
TEST_P(CommandNames, SplitAtTheBar) {
  auto parsed = bridge::parse_command_name(GetParam().name);
  EXPECT_EQ(parsed.full, GetParam().name);
  EXPECT_EQ(parsed.group, GetParam().group);
  EXPECT_EQ(parsed.command, GetParam().command);
}

// The rows fix the splitting rules. Only the first bar splits, so "plugin:a|b|c" gives group "a"
// and command "b|c". With no bar, the rest is the group and the command is empty. An empty group
// before the bar stays "". The prefix match is case-sensitive: "Plugin:app|name", "foo" and ""
// have no group and keep the whole text as the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandNames,
    ::testing::Values(NameCase{"plugin:updater|download_and_install", "updater", "download_and_install"},
                      NameCase{"plugin:window|title", "window", "title"}, NameCase{"plugin:a|b|c", "a", "b|c"},
                      NameCase{"plugin:app", "app", ""}, NameCase{"plugin:|x", "", "x"},
                      NameCase{"foo", std::nullopt, "foo"},
                      NameCase{"Plugin:app|name", std::nullopt, "Plugin:app|name"}, NameCase{"", std::nullopt, ""}));

// Eight keys are drawn in turn. Each must be 32 lowercase hex digits, two per byte of a 16-byte
// key. The set ends with 8 entries only if no two keys were equal.
TEST(BridgeKey, IsSixteenRandomBytesNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto key = bridge::BridgeKey::generate();
    EXPECT_EQ(key.hex().size(), 32U);
    EXPECT_EQ(key.hex().find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(key.hex());
  }
  EXPECT_EQ(seen.size(), 8U);
}

TEST(BridgeKey, MatchesOnlyItsOwnExactHex) {
  // Fixed bytes pin the hex order. The first byte 0xab becomes the first two digits "ab", and 0x00
  // still writes two digits, "00".
  bridge::BridgeKey key(bridge::BridgeKey::Bytes{0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0x00, 0xff, 0x10, 0x20,
                                                 0x30, 0x40, 0x50, 0x60});
  EXPECT_EQ(key.hex(), "abcdef012345678900ff102030405060");
  EXPECT_TRUE(key.matches("abcdef012345678900ff102030405060"));
  // matches compares the exact hex text. Upper case, one digit short, one digit extra, a changed
  // first digit and the empty string all fail.
  for (std::string other : {"ABCDEF012345678900FF102030405060", "abcdef012345678900ff10203040506",
                            "abcdef012345678900ff1020304050600", "bbcdef012345678900ff102030405060", ""})
    EXPECT_FALSE(key.matches(other)) << other;
}

TEST(ExecutionContext, OnlyOurOwnOriginIsLocal) {
  const std::map<std::string, bool> cases{
      {"brimhale://localhost/index.html", true},
      {"brimhale://localhost/bookings", true},
      {"brimhale://localhost", false},
      {"brimhale://localhost.example.com/index.html", false},
      {"brimhale://localhost:8080/index.html", false},
      {"http://localhost:4000/", false},
      {"", false},
  };
  // Streaming the uri into a failed expectation names the row that broke.
  for (const auto& [uri, local] : cases) {
    auto context = bridge::context_of(uri, "brimhale://localhost");
    EXPECT_EQ(context.kind == ExecutionContext::Kind::Local, local) << uri;
  }
}

// The key and pattern go in as quoted string literals with their inner quotes escaped, and
// "</script>" is left as it is inside the literal. The channel expression goes in as code and is
// called once to obtain `post`. The script must not name webkit and must carry "desktopBridge" as
// a quoted string.
TEST(PageScript, CarriesKeyAndPatternAsStringLiteralsAndPostsThroughThePlatformsChannel) {
  std::string script = bridge::page_script("00\"11</script>", "platformChannel()", "brown\"field");
  EXPECT_NE(script.find(R"(const key = "00\"11</script>";)"), std::string::npos);
  EXPECT_NE(script.find(R"(const pattern = "brown\"field";)"), std::string::npos);
  EXPECT_NE(script.find("const post = platformChannel();"), std::string::npos);
  EXPECT_NE(script.find("post(message)"), std::string::npos);
  EXPECT_EQ(script.find("webkit"), std::string::npos);
  EXPECT_NE(script.find("\"desktopBridge\""), std::string::npos);
}

// One settings-check row. JSON null in `settings` means the "updater" entry is left out of the
// config altogether.
struct UpdaterCase {
  std::string label;
  nlohmann::json settings;
  std::string error_part;  // empty: accepted
};

// The shared test public key, so the accepted row passes the key check and the failing rows differ
// from it only in what they break.
const std::string& kPubkey = updater::test::kSomePublicKey;

// GoogleTest uses this overload to print a failing parameter as its label plus compact JSON.
void PrintTo(const UpdaterCase& c, std::ostream* os) {
  *os << c.label << ": " << c.settings.dump();
}

class UpdaterSettings : public ::testing::TestWithParam<UpdaterCase> {};

// An empty error_part requires the check to succeed. Otherwise the error must contain error_part
// as a substring, so the rows match phrases rather than whole messages.
TEST_P(UpdaterSettings, AreCheckedAtStart) {
  AppConfig config;
  // A null value leaves the entry out of plugin_settings, which is how the "Missing" row gets its
  // "missing" error.
  if (!GetParam().settings.is_null()) config.plugin_settings["updater"] = GetParam().settings;
  auto status = app::check_updater_settings(config);
  if (GetParam().error_part.empty()) {
    EXPECT_TRUE(status.ok()) << status.error();
  } else {
    // ASSERT stops the test before status.error() is read on a status that unexpectedly succeeded.
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(GetParam().error_part), std::string::npos) << status.error();
  }
}

// Refused rows: an empty endpoint list, endpoints given as a bare string instead of a list,
// settings that are not an object, no entry at all, a key that is not base64, and base64 that
// decodes but is not a minisign public key. The last argument names each instance after its label.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterSettings,
    ::testing::Values(
        UpdaterCase{
            "Https", {{"endpoints", {"https://updates.brimhale.com/app/latest.json"}}, {"pubkey", kPubkey}}, ""},
        // The endpoints' schemes: one table, beside the settings check (updater_base64_test.cpp).
        UpdaterCase{"NoEndpoint", {{"endpoints", nlohmann::json::array()}, {"pubkey", kPubkey}}, "no update endpoint"},
        UpdaterCase{
            "EndpointsNotList", {{"endpoints", "https://a.example/latest.json"}, {"pubkey", kPubkey}}, "do not parse"},
        UpdaterCase{"NotAnObject", nlohmann::json::array({1}), "do not parse"},
        UpdaterCase{"Missing", nullptr, "missing"},
        UpdaterCase{"PubkeyNotBase64",
                    {{"endpoints", {"https://a.example/latest.json"}}, {"pubkey", "not base64!"}},
                    "invalid base64"},
        UpdaterCase{"PubkeyWithoutComment",
                    {{"endpoints", {"https://a.example/latest.json"}}, {"pubkey", "aGVsbG8gd29ybGQ"}},
                    "is not a minisign public key"}),
    [](const auto& info) { return info.param.label; });

// `environment` is the whole environment the lookup sees. Any variable not listed reads as unset.
struct StorageCase {
  std::string label;
  std::map<std::string, std::string> environment;
  std::string data;
  std::string cache;
};

class StorageFolders : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StorageFolders, FollowTheXdgRules) {
  const auto& env = GetParam().environment;
  // The lookup answers from the row's map and returns nullopt for absent names, so each row fixes
  // exactly which variables storage_paths_for finds.
  auto paths = app::storage_paths_for("com.brimhale.console", [&](const char* name) -> std::optional<std::string> {
    auto found = env.find(name);
    return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
  });
  EXPECT_EQ(paths.data, GetParam().data);
  EXPECT_EQ(paths.cache, GetParam().cache);
}

// Absolute XDG_DATA_HOME and XDG_CACHE_HOME are used as bases with the identifier appended. With
// only HOME set, the bases are HOME/.local/share and HOME/.cache. A relative value ("rel") and an
// empty one are ignored and fall back to HOME.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageFolders,
    ::testing::Values(StorageCase{"XdgSet",
                                  {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}},
                                  "/d/com.brimhale.console",
                                  "/c/com.brimhale.console"},
                      StorageCase{"HomeOnly",
                                  {{"HOME", "/home/ann"}},
                                  "/home/ann/.local/share/com.brimhale.console",
                                  "/home/ann/.cache/com.brimhale.console"},
                      StorageCase{"RelativeXdgIgnored",
                                  {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", ""}},
                                  "/home/ann/.local/share/com.brimhale.console",
                                  "/home/ann/.cache/com.brimhale.console"}),
    [](const auto& info) { return info.param.label; });

// For app pages, a last segment of exactly "index.html" opens at its folder with a trailing slash:
// "help/index.html" gives ".../help/". A leading slash is dropped. "myindex.html" is kept, because
// only the whole segment counts. External addresses pass through unchanged.
TEST(StartUrl, OpensTheStartPageAtTheRoot) {
  const std::map<std::string, std::string> cases{
      {"index.html", "brimhale://localhost/"},           {"/index.html", "brimhale://localhost/"},
      {"help/index.html", "brimhale://localhost/help/"}, {"myindex.html", "brimhale://localhost/myindex.html"},
      {"bookings", "brimhale://localhost/bookings"},
  };
  for (const auto& [page, address] : cases)
    EXPECT_EQ(app::start_url(WindowUrl{WindowUrl::Kind::App, page}), address) << page;
  EXPECT_EQ(app::start_url(WindowUrl{WindowUrl::Kind::External, "https://example.com/a"}), "https://example.com/a");
}

TEST(AppBuilder, AddingAPluginReplacesOneOfTheSameName) {
  app::AppBuilder builder;
  // Both plugins are named "updater", so the second replaces the first and plugin_names lists the
  // name once.
  builder.plugin(app::updater_plugin(updater::test::no_network));
  builder.plugin(app::updater_plugin(updater::test::no_network));
  EXPECT_EQ(builder.plugin_names(), std::vector<std::string>{"updater"});
}

TEST(AppBuilder, EachBuilderDrawsItsOwnKey) {
  // Each builder holds its own key from construction, so two builders show different hex.
  app::AppBuilder first;
  app::AppBuilder second;
  EXPECT_NE(first.key().hex(), second.key().hex());
}

TEST(AppBuilder, RefusesAContextWithoutAssets) {
  app::AppBuilder builder;
  // An empty GeneratedContext is refused with this exact text, even though the platform factory
  // given here would succeed.
  auto built = builder.build(GeneratedContext{}, [] {
    return Result<std::unique_ptr<platform::Platform>>(std::make_unique<testing::FakePlatform>());
  });
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error(), "the context holds no asset table");
}

}  // namespace
}  // namespace brimhale
