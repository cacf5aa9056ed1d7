/*
 * Checks config::load_settings, which reads each setting through a lookup function; load passes it
 * a map in place of the real environment. The tests cover the built-in defaults, overrides from
 * the environment, the refusal of malformed values with the variable named in the error, and an
 * optional JSON file whose values sit between the defaults and the environment.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "config/settings.hpp"
#include "service_fixture.hpp"

namespace brimhale::testing {
namespace {

config::SettingsResult load(const std::map<std::string, std::string>& env) {
  return config::load_settings([&](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    // A name missing from the map gives nullopt, like an unset variable; a name mapped to an empty
    // string counts as set, which the empty-value refusals depend on.
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(Settings, DefaultsWhenNothingIsSet) {
  const auto s = *load({}).settings;
  EXPECT_EQ(s.listen_host, "127.0.0.1");
  EXPECT_EQ(s.listen_port, 4000);
  // With nothing set, two origins are allowed by default and the secrets stay empty.
  EXPECT_EQ(s.allowed_origins, (std::vector<std::string>{"brimhale://localhost", "http://localhost:5173"}));
  EXPECT_EQ(s.password_hash_cost, "interactive");
  EXPECT_TRUE(s.jwt_secret.empty());
  EXPECT_TRUE(s.admin_password.empty());
}

TEST(Settings, EnvironmentOverridesDefaults) {
  const auto s = *load({{"BRIMHALE_LISTEN", "0.0.0.0:8080"},
                        {"BRIMHALE_ALLOWED_ORIGINS", " http://a.test , brimhale://localhost,,"},
                        {"BRIMHALE_UPLOAD_LIMIT", "1024"},
                        {"BRIMHALE_ACCESS_TOKEN_TTL", "2"},
                        {"BRIMHALE_DATA_DIR", "/srv/brimhale"}})
                      .settings;
  EXPECT_EQ(s.listen_host, "0.0.0.0");
  EXPECT_EQ(s.listen_port, 8080);
  EXPECT_EQ(s.allowed_origins, (std::vector<std::string>{"http://a.test", "brimhale://localhost"}));
  EXPECT_EQ(s.upload_limit, 1024);
  EXPECT_EQ(s.access_token_ttl, 2);
  EXPECT_EQ(s.data_dir, "/srv/brimhale");
}

class BadSetting : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(BadSetting, IsRefusedNamingTheVariable) {
  // Each pair sets one variable alone; the load must fail, and its error text must contain that
  // variable's name.
  const auto [name, value] = GetParam();
  const auto r = load({{name, value}});
  EXPECT_FALSE(r.settings);
  EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSetting,
    ::testing::Values(std::pair{"BRIMHALE_LISTEN", "4000"}, std::pair{"BRIMHALE_LISTEN", "localhost:99999"},
                      std::pair{"BRIMHALE_LISTEN", "localhost:x"}, std::pair{"BRIMHALE_UPLOAD_LIMIT", "5MB"},
                      std::pair{"BRIMHALE_UPLOAD_LIMIT", "0"}, std::pair{"BRIMHALE_ACCESS_TOKEN_TTL", "-5"},
                      std::pair{"BRIMHALE_INVITE_TTL", ""}, std::pair{"BRIMHALE_DATA_DIR", ""},
                      std::pair{"BRIMHALE_PASSWORD_HASH_COST", "low"}, std::pair{"BRIMHALE_STORAGE", "postgres"}));

TEST(Settings, ConfigurationFileSitsBetweenDefaultsAndEnvironment) {
  TempDir dir;
  const auto file = dir.path() / "service.json";
  std::ofstream(file) << R"({"listen": "127.0.0.1:5000", "uploadLimit": 2048, "allowedOrigins": ["http://x.test"],
                             "adminEmail": "boss@x.test"})";
  // The file sets port 5000 and an upload limit of 2048, and the environment overrides the limit
  // to 4096; the port, origins and admin e-mail still come from the file.
  const auto s = *load({{"BRIMHALE_CONFIG", file.string()}, {"BRIMHALE_UPLOAD_LIMIT", "4096"}}).settings;
  EXPECT_EQ(s.listen_port, 5000);
  EXPECT_EQ(s.upload_limit, 4096);
  EXPECT_EQ(s.allowed_origins, std::vector<std::string>{"http://x.test"});
  EXPECT_EQ(s.admin_email, "boss@x.test");
}

TEST(Settings, ConfigurationFileProblemsAreReported) {
  TempDir dir;
  const auto file = dir.path() / "service.json";
  std::ofstream(file) << R"({"uploadLimitt": 2048})";
  // A misspelt key is an error that names the key instead of being ignored.
  EXPECT_NE(load({{"BRIMHALE_CONFIG", file.string()}}).error.find("uploadLimitt"), std::string::npos);
  // std::ofstream truncates by default, so this line replaces the file's content rather than
  // appending to it.
  std::ofstream(file) << "not json";
  EXPECT_FALSE(load({{"BRIMHALE_CONFIG", file.string()}}).settings);
  // A configuration path that names no file is a refusal, not a fall back to defaults.
  EXPECT_FALSE(load({{"BRIMHALE_CONFIG", (dir.path() / "missing.json").string()}}).settings);
}

}  // namespace
}  // namespace brimhale::testing
