/*
 * Tests how an updater response is read. read_manifest_body parses the raw text and refuses JSON
 * nested deeper than kManifestDepth. parse_manifest turns the JSON into a version, optional notes
 * and release date, and a map of packages keyed by platform, refusing bad input with fixed texts.
 * platform_keys and select_package then pick this build's package. A manifest comes in two forms:
 * a top-level url and signature, stored under the empty key and served for any platform key; or a
 * platforms object of per-platform entries. Refusals and platform choices run as parameterised
 * tables, and each case's name becomes its test name.
 */
#include <gtest/gtest.h>

#include "updater/manifest.hpp"

namespace {

using namespace brimhale::updater;
using nlohmann::json;

struct RefusalCase {
  const char* name;
  json manifest;
  std::string text;
};

class ManifestRefusals : public testing::TestWithParam<RefusalCase> {};

// The refusal text must match exactly, not just by prefix.
TEST_P(ManifestRefusals, GiveTheirText) {
  const auto result = parse_manifest(GetParam().manifest);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().text);
}

// A valid platforms object, so that each refusal case fails only on the field it changes.
const json kPlatforms = {{"windows-x86_64-nsis", {{"url", "https://a/p.exe"}, {"signature", "c2ln"}}}};

// With no platforms, a missing url is reported before a missing signature. A version of "1.0"
// lacks the patch part. 2023-02-29 is refused because 2023 has no such day. The table ends with
// type errors for a non-object platforms, a numeric version and a top-level array.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestRefusals,
    testing::Values(
        RefusalCase{"NoUrl",
                    {{"version", "1.0.0"}, {"signature", "c2ln"}},
                    "the `url` field was not set on the updater response"},
        RefusalCase{"NoSignature",
                    {{"version", "1.0.0"}, {"url", "https://a/p.exe"}},
                    "the `signature` field was not set on the updater response"},
        RefusalCase{
            "NoVersion", {{"platforms", kPlatforms}}, "the `version` field was not set on the updater response"},
        RefusalCase{"BadVersion",
                    {{"version", "1.0"}, {"platforms", kPlatforms}},
                    "invalid value for `version`: a version has the form major.minor.patch"},
        RefusalCase{"DateWithoutOffset",
                    {{"version", "1.0.0"}, {"pub_date", "2024-05-01T12:00:00"}, {"platforms", kPlatforms}},
                    "invalid value for `pub_date`: the offset is missing"},
        RefusalCase{"DateOnly",
                    {{"version", "1.0.0"}, {"pub_date", "2024-05-01"}, {"platforms", kPlatforms}},
                    "invalid value for `pub_date`: the date and the time must be separated by \"T\""},
        RefusalCase{"February30",
                    {{"version", "1.0.0"}, {"pub_date", "2023-02-29T00:00:00Z"}, {"platforms", kPlatforms}},
                    "invalid value for `pub_date`: the day could not be parsed"},
        RefusalCase{"PlatformsNotObject",
                    {{"version", "1.0.0"}, {"platforms", json::array()}},
                    "invalid type for `platforms`: expected an object"},
        RefusalCase{"VersionNotText",
                    {{"version", 1}, {"platforms", kPlatforms}},
                    "invalid type for `version`: expected a string"},
        RefusalCase{"NotAnObject", json::array({1, 2}), "invalid type: the updater response is not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestForms, PlatformsFormKeepsOnlyCompleteEntries) {
  // The leading "v" of the version is dropped. The msi entry without a signature and the linux
  // entry given as a plain string are left out, so only windows-x86_64 remains.
  const json manifest = {{"version", "v0.2.0"},
                         {"notes", "Fixes"},
                         {"pub_date", "2024-05-01T12:30:00.250+02:00"},
                         {"platforms",
                          {{"windows-x86_64", {{"url", "https://a/p.exe"}, {"signature", "c2ln"}}},
                           {"windows-x86_64-msi", {{"url", "https://a/p.msi"}}},
                           {"linux-x86_64", "https://a/p"}}}};
  const auto parsed = parse_manifest(manifest);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& m = parsed.value();
  EXPECT_EQ(to_string(m.version), "0.2.0");
  EXPECT_EQ(m.notes, "Fixes");
  ASSERT_TRUE(m.pub_date);
  // The fraction .250 is printed as .25, so trailing zeros are trimmed, and the +02:00 offset is
  // kept.
  EXPECT_EQ(format_rfc3339(*m.pub_date).value(), "2024-05-01T12:30:00.25+02:00");
  EXPECT_TRUE(m.has_platforms);
  ASSERT_EQ(m.packages.size(), 1u);
  EXPECT_EQ(m.packages.at("windows-x86_64").url, "https://a/p.exe");
}

// Builds a manifest whose "extra" holds `arrays` nested arrays; with the outer object the text
// nests arrays + 1 levels.
std::string nested(std::size_t arrays) {
  return R"({"version":"1.0.0","extra":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

TEST(ManifestBody, NestingUpToTheLimitIsReadAndBracketsInTextsDoNotCount) {
  // The object itself is the first level.
  EXPECT_TRUE(read_manifest_body(nested(kManifestDepth - 1)).ok());
  // kManifestDepth arrays make kManifestDepth + 1 levels, one more than the 64 allowed.
  const auto deeper = read_manifest_body(nested(kManifestDepth));
  ASSERT_FALSE(deeper.ok());
  EXPECT_EQ(deeper.error(), "error decoding response body: the manifest nests deeper than 64 levels");
  // A thousand '[' inside a string must not count toward the depth; the notes value comes back
  // intact.
  const auto text = read_manifest_body(R"({"notes":")" + std::string(1000, '[') + R"("})");
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value().at("notes"), std::string(1000, '['));
}

// Depth is how far down the text nests, not how many arrays and objects it
// holds: many siblings, each as deep as the limit allows, are read, and one
// level more in the last of them is refused.
TEST(ManifestBody, AWideManifestAtTheDepthLimitIsRead) {
  // Builds "extra" as an array of branches. branch(d) wraps {"k":1} in d - 1 arrays, so it nests d
  // levels.
  const auto wide = [](std::size_t siblings, std::size_t last_depth) {
    const auto branch = [](std::size_t depth) {
      return std::string(depth - 1, '[') + R"({"k":1})" + std::string(depth - 1, ']');
    };
    std::string extra = "[";
    // Each sibling takes 62 levels; with "extra" and the manifest object that makes exactly 64.
    for (std::size_t i = 0; i < siblings; ++i) extra += branch(kManifestDepth - 2) + ",";
    extra += branch(last_depth) + "]";
    return R"({"version":"1.0.0","extra":)" + extra + "}";
  };
  // The manifest, then "extra", then a branch: the branch may take 62 levels.
  EXPECT_TRUE(read_manifest_body(wide(0, kManifestDepth - 2)).ok());
  const auto at_limit = read_manifest_body(wide(300, kManifestDepth - 2));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error();
  // 300 siblings plus the last branch give 301 elements.
  EXPECT_EQ(at_limit.value().at("extra").size(), 301u);
  // The last branch at 63 levels pushes the total to 65, which is refused even though the other
  // 300 siblings are fine.
  const auto deeper = read_manifest_body(wide(300, kManifestDepth - 1));
  ASSERT_FALSE(deeper.ok());
  EXPECT_EQ(deeper.error(), "error decoding response body: the manifest nests deeper than 64 levels");
}

TEST(ManifestForms, NullOptionalFieldsAreAbsent) {
  // A null for an optional field reads as absent. With platforms null, the top-level url and
  // signature form is used and stored under the empty key.
  const auto parsed = parse_manifest({{"version", "1.0.0"},
                                      {"notes", nullptr},
                                      {"pub_date", nullptr},
                                      {"platforms", nullptr},
                                      {"url", "https://a/p.exe"},
                                      {"signature", "c2ln"}});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_FALSE(parsed.value().notes);
  EXPECT_FALSE(parsed.value().pub_date);
  EXPECT_FALSE(parsed.value().has_platforms);
  EXPECT_EQ(parsed.value().packages.at("").url, "https://a/p.exe");
}

TEST(ManifestForms, TopLevelFormServesEveryKey) {
  const auto parsed = parse_manifest({{"version", "1.0.0"}, {"url", "https://a/p.exe"}, {"signature", "c2ln"}});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // Even with the target marked as explicit, a key that is not in the manifest still gets the
  // top-level package.
  const auto package = select_package(parsed.value(), {"anything"}, true);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(package.value().url, "https://a/p.exe");
  EXPECT_FALSE(parsed.value().pub_date);
}

struct PlatformCase {
  const char* name;
  std::vector<std::string> manifest_keys;
  std::optional<std::string> target;
  std::optional<std::string> chosen;  // else the failure text
  std::string failure;
};

// Lets gtest print a failing parameter readably, by its name, keys and target.
void PrintTo(const PlatformCase& c, std::ostream* os) {
  *os << c.name << ": keys [";
  for (const auto& key : c.manifest_keys) *os << ' ' << key;
  *os << " ], target " << c.target.value_or("none");
}

class PlatformKeys : public testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformKeys, FirstKeyWithAPackageOrTheFallbackText) {
  const auto& c = GetParam();
  json platforms = json::object();
  // Each package URL ends in its own key, so the chosen package shows which key won.
  for (const auto& key : c.manifest_keys) platforms[key] = {{"url", "https://a/" + key}, {"signature", "c2ln"}};
  const auto manifest = parse_manifest({{"version", "1.0.0"}, {"platforms", platforms}});
  ASSERT_TRUE(manifest.ok());
  // A default BuildTarget yields windows-x86_64-nsis and then windows-x86_64, as checked further
  // down.
  const auto keys = platform_keys(BuildTarget{}, c.target);
  // The third argument says whether the target was given explicitly, which decides which failure
  // text is used.
  const auto package = select_package(manifest.value(), keys, c.target.has_value());
  if (c.chosen) {
    ASSERT_TRUE(package.ok()) << package.error();
    EXPECT_EQ(package.value().url, "https://a/" + *c.chosen);
  } else {
    ASSERT_FALSE(package.ok());
    EXPECT_EQ(package.error(), c.failure);
  }
}

// KindFirst shows that the order of the key list wins over manifest order. OnlyMsi shows that an
// msi entry is not among the NSIS build's keys, and its failure lists the fallback keys tried. An
// explicit target searches only that key, and a missing one gives its own text.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformKeys,
    testing::Values(
        PlatformCase{"KindFirst", {"windows-x86_64", "windows-x86_64-nsis"}, std::nullopt, "windows-x86_64-nsis", ""},
        PlatformCase{"SystemAndArchitecture", {"windows-x86_64"}, std::nullopt, "windows-x86_64", ""},
        PlatformCase{"OnlyMsi",
                     {"windows-x86_64-msi"},
                     std::nullopt,
                     std::nullopt,
                     "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the "
                     "response `platforms` object"},
        PlatformCase{"ExplicitTarget", {"windows-x86_64", "linux-x86_64"}, "linux-x86_64", "linux-x86_64", ""},
        PlatformCase{"ExplicitTargetMissing",
                     {"windows-x86_64"},
                     "darwin-aarch64",
                     std::nullopt,
                     "the platform `darwin-aarch64` was not found in the response `platforms` object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformKeysOfTheBuild, AnUnmarkedExecutableLooksForSystemAndArchitectureOnly) {
  BuildTarget unmarked;
  unmarked.installer_kind.reset();
  // Without an installer kind, the kind-suffixed key is not tried.
  EXPECT_EQ(platform_keys(unmarked, std::nullopt), (std::vector<std::string>{"windows-x86_64"}));
  EXPECT_EQ(platform_keys(BuildTarget{}, std::nullopt),
            (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
}

TEST(ReleaseDates, Rfc3339FormsRoundTrip) {
  // Lower-case t and z are accepted and printed upper-case, +00:00 is printed as Z, nine fraction
  // digits are kept, and a 60th second at 23:59 on the last day of a year is accepted.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-01T12:00:00Z", "2024-05-01T12:00:00Z"},
      {"2024-05-01t12:00:00z", "2024-05-01T12:00:00Z"},
      {"2024-02-29T23:59:59.123456789-05:30", "2024-02-29T23:59:59.123456789-05:30"},
      {"2024-05-01T12:00:00+00:00", "2024-05-01T12:00:00Z"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
  };
  for (const auto& [text, formatted] : cases) {
    const auto parsed = parse_rfc3339(text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(format_rfc3339(parsed.value()).value(), formatted);
  }
  // Refused: month 13, hour 24, second 60 at 12:00, a space instead of T, a dot with no digits, an
  // offset without a colon, trailing text after Z, and a two-digit year.
  for (const char* bad :
       {"2024-13-01T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:00:60Z", "2024-05-01 12:00:00Z",
        "2024-05-01T12:00:00.Z", "2024-05-01T12:00:00+0100", "2024-05-01T12:00:00Zjunk", "24-05-01T12:00:00Z"}) {
    EXPECT_FALSE(parse_rfc3339(bad).ok()) << bad;
  }
}

}  // namespace
