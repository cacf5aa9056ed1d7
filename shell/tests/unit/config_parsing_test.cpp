/*
 * Checks the JSON parsers for window records, updater settings, URLs and semantic versions by
 * feeding them good and bad inputs and comparing the parsed fields. A bad window record must throw
 * brimhale::ConfigError, and the message must start with the dotted path of the offending field.
 * Each parameterized suite pairs an input with either that path or the fields a valid parse must
 * yield. Version cases also check that a parsed value prints back to its input text and that
 * comparisons follow semantic-version precedence.
 */
#include "context/app_config.hpp"
#include "context/package_info.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// One rejected window record and the field path its ConfigError message must begin with. Paths are
// rooted at "window", so a misspelt top-level key "titel" is expected as "window.titel".
struct BadRecord {
  json record;
  std::string field;  // how the refusal names the field
};

class BadWindowRecords : public testing::TestWithParam<BadRecord> {};

TEST_P(BadWindowRecords, AreRefusedNamingTheField) {
  try {
    brimhale::parse_window_config(GetParam().record);
    // Reached only when the parser returns instead of throwing; the dump shows which record got
    // through.
    FAIL() << "accepted " << GetParam().record.dump();
  } catch (const brimhale::ConfigError& error) {
    // The field itself, or a part of it ("window.preventOverflow.height").
    const std::string text = error.what();
    const auto& field = GetParam().field;
    // The character right after the field must be ':', '.' or '[', so a longer name sharing the
    // prefix does not pass. For field "window.width", a message like "window.width: ..." passes
    // and "window.widthX: ..." fails because 'X' is not in the set. A message that is only the
    // field fails the size check.
    EXPECT_TRUE(text.starts_with(field) && text.size() > field.size() &&
                std::string_view(":.[").find(text[field.size()]) != std::string_view::npos)
        << text;
  }
}

// Each case breaks one rule: an unknown key, a wrong JSON type (a string width, a number for a
// flag), a theme name outside the accepted ones, a colour with two components or one above 255, a
// three-element identifier array, a file URL, a size missing its height, and an array in place of
// the record object.
INSTANTIATE_TEST_SUITE_P(
    Records, BadWindowRecords,
    testing::Values(BadRecord{json{{"titel", "x"}}, "window.titel"}, BadRecord{json{{"width", "1440"}}, "window.width"},
                    BadRecord{json{{"maximized", 1}}, "window.maximized"},
                    BadRecord{json{{"theme", "blue"}}, "window.theme"},
                    BadRecord{json{{"backgroundColor", {1, 2}}}, "window.backgroundColor"},
                    BadRecord{json{{"backgroundColor", {1, 2, 300}}}, "window.backgroundColor"},
                    BadRecord{json{{"dataStoreIdentifier", {1, 2, 3}}}, "window.dataStoreIdentifier"},
                    BadRecord{json{{"url", "file:///etc"}}, "window.url"},
                    BadRecord{json{{"preventOverflow", {{"width", 1}}}}, "window.preventOverflow"},
                    BadRecord{json::array(), "window"}));

TEST(WindowRecords, DefaultsAndOptionalForms) {
  // An empty object is accepted, so every field has a default; the checks below pin three of them.
  const auto defaults = brimhale::parse_window_config(json::object());
  EXPECT_EQ(defaults.width, 800);
  EXPECT_EQ(defaults.height, 600);
  EXPECT_FALSE(defaults.maximized);
  // One record exercises the optional forms: a size object for preventOverflow, a three-component
  // colour, an https URL, a theme by name and an explicit null for x.
  const auto w = brimhale::parse_window_config({{"preventOverflow", {{"width", 10}, {"height", 20}}},
                                                {"backgroundColor", {1, 2, 3}},
                                                {"url", "https://example.com/"},
                                                {"theme", "dark"},
                                                {"x", nullptr}});
  ASSERT_TRUE(w.prevent_overflow.has_value());
  // preventOverflow holds a variant, and a {width, height} object selects its LogicalSize
  // alternative.
  EXPECT_EQ(std::get<brimhale::LogicalSize>(*w.prevent_overflow), (brimhale::LogicalSize{10, 20}));
  // A colour given as three components gets alpha 255, so {1, 2, 3} becomes Rgba{1, 2, 3, 255}.
  EXPECT_EQ(w.background_color, (brimhale::Rgba{1, 2, 3, 255}));
  EXPECT_EQ(w.url.kind, brimhale::WindowUrl::Kind::External);
  EXPECT_EQ(w.theme, brimhale::WindowTheme::Dark);
  // A null value counts as absent rather than as an error.
  EXPECT_FALSE(w.x.has_value());
}

TEST(UpdaterSettingsParsing, RequiresBothKeysWithTheirTypes) {
  const json good{{"endpoints", {"https://a.example/latest.json"}}, {"pubkey", "abc"}};
  EXPECT_NO_THROW(brimhale::parse_updater_settings(good));
  // Each pass removes one required key from an otherwise valid object, so each missing key on its
  // own must cause the refusal.
  for (const char* missing : {"endpoints", "pubkey"}) {
    auto j = good;
    j.erase(missing);
    EXPECT_THROW(brimhale::parse_updater_settings(j), brimhale::ConfigError) << missing;
  }
  // A bare string where an array of endpoints is expected is refused, not wrapped into a
  // one-element list.
  auto wrong = good;
  wrong["endpoints"] = "https://a.example/latest.json";
  EXPECT_THROW(brimhale::parse_updater_settings(wrong), brimhale::ConfigError);
  // Unknown keys are refused rather than ignored.
  auto unknown = good;
  unknown["timeout"] = 5;
  EXPECT_THROW(brimhale::parse_updater_settings(unknown), brimhale::ConfigError);
  // The Windows install mode is read from the nested windows object; "quiet" maps to
  // InstallMode::Quiet.
  auto windows = good;
  windows["windows"] = {{"installMode", "quiet"}};
  EXPECT_EQ(brimhale::parse_updater_settings(windows).windows_install_mode,
            brimhale::UpdaterPluginSettings::InstallMode::Quiet);
}

// Expected outcome for one URL text. The component fields are compared only when valid is true,
// and port stays empty when the text names none.
struct UrlCase {
  std::string text;
  bool valid;
  std::string scheme, host, path;
  std::optional<std::uint16_t> port;
};

class Urls : public testing::TestWithParam<UrlCase> {};

TEST_P(Urls, Parse) {
  const auto& c = GetParam();
  const auto url = brimhale::parse_url(c.text);
  // ASSERT stops here on a mismatch, so the component checks never dereference an empty result.
  ASSERT_EQ(url.has_value(), c.valid);
  if (!url) return;
  EXPECT_EQ(url->scheme, c.scheme);
  EXPECT_EQ(url->host, c.host);
  EXPECT_EQ(url->path, c.path);
  EXPECT_EQ(url->port, c.port);
}

// The two forms of the same local origin show that a missing path is stored as "/". The invalid
// cases cover a missing scheme, an empty host, a port past the 65535 limit of uint16_t, user info
// before the host, and an empty scheme.
INSTANTIATE_TEST_SUITE_P(Texts, Urls,
                         testing::Values(UrlCase{"https://updates.brimhale.com/app/latest.json", true, "https",
                                                 "updates.brimhale.com", "/app/latest.json", std::nullopt},
                                         UrlCase{"http://localhost:5173/", true, "http", "localhost", "/", 5173},
                                         UrlCase{"http://localhost:5173", true, "http", "localhost", "/", 5173},
                                         UrlCase{"localhost:5173", false, "", "", "", std::nullopt},
                                         UrlCase{"https://", false, "", "", "", std::nullopt},
                                         UrlCase{"https://host:99999/", false, "", "", "", std::nullopt},
                                         UrlCase{"https://user@host/", false, "", "", "", std::nullopt},
                                         UrlCase{"://host/", false, "", "", "", std::nullopt}));

struct VersionCase {
  std::string text;
  bool valid;
};

class Versions : public testing::TestWithParam<VersionCase> {};

TEST_P(Versions, ParseStrictly) {
  const auto v = brimhale::parse_semantic_version(GetParam().text);
  EXPECT_EQ(v.has_value(), GetParam().valid);
  if (v) {
    // A valid version must print back to exactly the text it came from, build metadata included.
    EXPECT_EQ(v->text(), GetParam().text);
  }
}

// The rejected texts break the strict form in these ways: fewer or more than three core numbers, a
// leading zero in a core number or in a numeric pre-release part, an empty pre-release, an empty
// dot-separated part, a leading v, and a non-numeric core part.
INSTANTIATE_TEST_SUITE_P(Texts, Versions,
                         testing::Values(VersionCase{"0.1.1", true}, VersionCase{"10.20.30", true},
                                         VersionCase{"1.0.0-alpha.1", true}, VersionCase{"1.0.0+build.5", true},
                                         VersionCase{"1.0.0-rc.1+exp.sha.5114f85", true}, VersionCase{"1.0", false},
                                         VersionCase{"1.0.0.0", false}, VersionCase{"01.0.0", false},
                                         VersionCase{"1.0.0-", false}, VersionCase{"1.0.0-01", false},
                                         VersionCase{"v1.0.0", false}, VersionCase{"1.0.0-a..b", false},
                                         VersionCase{"", false}, VersionCase{"1.x.0", false}));

TEST(Versions, PrecedenceOrder) {
  // The list is in strictly increasing precedence. Numeric parts compare as numbers (beta.2 before
  // beta.11, 1.0.1 before 1.10.0). A pre-release sorts before its release, and a shorter
  // pre-release sorts before a longer one with the same start. Numeric identifiers sort before
  // alphanumeric ones (alpha.1 before alpha.beta).
  const std::vector<std::string> ascending{
      "0.1.1",      "0.2.0",        "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",
      "1.0.1",      "1.10.0"};
  // Each adjacent pair is checked in both directions, so < and > must agree.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const auto a = *brimhale::parse_semantic_version(ascending[i]);
    const auto b = *brimhale::parse_semantic_version(ascending[i + 1]);
    EXPECT_LT(a, b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(b, a) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata takes no part in comparison, so versions that differ only after '+' are equal.
  EXPECT_EQ(*brimhale::parse_semantic_version("1.0.0+a"), *brimhale::parse_semantic_version("1.0.0+b"));
}

}  // namespace
