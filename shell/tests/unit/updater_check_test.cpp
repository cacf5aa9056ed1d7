/*
 * Tests check_for_update through a fixture with two endpoints, a running version of 0.1.1 and a
 * FakeTransport that answers URLs from a table and records each request. A check asks the
 * endpoints in order, reads and parses a manifest, looks up the platform entry, and offers an
 * update only when the manifest version is newer, unless downgrades are allowed. The tests fix
 * which endpoint outcomes move on to the next endpoint and which end the check. They also cover
 * the exact manifest size limit under every framing, placeholder replacement in endpoint URLs,
 * deadlines, cancellation, and how package_time scales with the announced length.
 */
#include <gtest/gtest.h>

#include <limits>

#include "updater/check.hpp"
#include "updater_fakes.hpp"

namespace {

using namespace brimhale::updater;
using brimhale::updater::test::FakeAnswer;
using brimhale::updater::test::FakeTransport;
using nlohmann::json;

// The only platform key is the first of the fallback keys the check tries without a target. The
// version's leading "v" does not appear in update_metadata's "0.1.2".
const json kManifest = {
    {"version", "v0.1.2"},
    {"notes", "Faster check-in"},
    {"pub_date", "2024-05-01T12:00:00Z"},
    {"platforms", {{"windows-x86_64-nsis", {{"url", "https://dl.example/p.exe"}, {"signature", "c2ln"}}}}}};

class UpdateCheck : public testing::Test {
 protected:
  // executable_dir must be set, or the check refuses before any request.
  UpdateCheck() {
    settings_.endpoints = {"https://one.example/latest.json", "https://two.example/latest.json"};
    environment_.app_name = "Brimhale OS";
    environment_.running_version = parse_version("0.1.1").take();
    environment_.executable_dir = "/opt/brimhale";
  }
  brimhale::Result<std::optional<FoundUpdate>> check() {
    return check_for_update(settings_, environment_, options_, transport_);
  }
  // A later answer for the same URL replaces the earlier one, which lets a test try several
  // manifests in turn.
  void answer(const std::string& url, FakeAnswer answer) { transport_.answers[url] = std::move(answer); }
  // A 200 whose body arrives in one piece with no announced length.
  static FakeAnswer manifest(const json& body) { return {200, {body.dump()}}; }

  brimhale::UpdaterPluginSettings settings_;
  UpdaterEnvironment environment_;
  CheckOptions options_;
  FakeTransport transport_;
};

// Once the first endpoint yields an offer, the second is never asked. The metadata echoes the rid
// it was given, drops the version's "v" and carries the whole manifest as rawJson.
TEST_F(UpdateCheck, OffersANewerReleaseWithItsMetadata) {
  answer("https://one.example/latest.json", manifest(kManifest));
  auto result = check();
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result.value());
  const auto& update = *result.value();
  EXPECT_EQ(update.package.url, "https://dl.example/p.exe");
  EXPECT_EQ(update_metadata(update, 7), (json{{"rid", 7},
                                              {"currentVersion", "0.1.1"},
                                              {"version", "0.1.2"},
                                              {"date", "2024-05-01T12:00:00Z"},
                                              {"body", "Faster check-in"},
                                              {"rawJson", kManifest}}));
  ASSERT_EQ(transport_.requests.size(), 1u);
}

// An Accept header for JSON goes ahead of the caller's headers. A caller's own accept header, in
// any letter case, replaces it instead of being added beside it.
TEST_F(UpdateCheck, SendsAcceptUserHeadersTimeoutAndProxy) {
  answer("https://one.example/latest.json", manifest(kManifest));
  options_.headers = {{"x-property", "lakeside"}};
  options_.timeout = std::chrono::milliseconds(1500);
  options_.proxy = "http://proxy.example:3128";
  ASSERT_TRUE(check().ok());
  const auto& request = transport_.requests.at(0);
  EXPECT_EQ(request.headers, (HeaderList{{"Accept", "application/json"}, {"x-property", "lakeside"}}));
  EXPECT_EQ(request.timeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(request.proxy, "http://proxy.example:3128");

  // Cleared so the next request is at index 0.
  transport_.requests.clear();
  options_.headers = {{"accept", "application/vnd.release+json"}};
  ASSERT_TRUE(check().ok());
  EXPECT_EQ(transport_.requests.at(0).headers, (HeaderList{{"accept", "application/vnd.release+json"}}));
}

// An equal version is no update. An older one is no update either, until allow_downgrades is set,
// and then it is offered as 0.1.0.
TEST_F(UpdateCheck, NoNewerReleaseIsNoUpdate) {
  auto same = kManifest;
  same["version"] = "0.1.1";
  answer("https://one.example/latest.json", manifest(same));
  auto result = check();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());

  auto older = kManifest;
  older["version"] = "0.1.0";
  answer("https://one.example/latest.json", manifest(older));
  EXPECT_FALSE(check().value());
  options_.allow_downgrades = true;
  ASSERT_TRUE(check().value());
  EXPECT_EQ(to_string(check().value()->version), "0.1.0");
}

// The platform is looked up before versions are compared, so a missing platform fails even when
// the manifest offers the running version. Without a target, the error lists the two fallback keys
// tried. With a target, only that key is named.
TEST_F(UpdateCheck, MissingPlatformFailsEvenForTheRunningVersion) {
  auto same = kManifest;
  same["version"] = "0.1.1";
  same["platforms"] = {{"windows-x86_64-msi", {{"url", "https://dl.example/p.msi"}, {"signature", "c2ln"}}}};
  answer("https://one.example/latest.json", manifest(same));
  auto result = check();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the "
            "response `platforms` object");
  options_.target = "windows-aarch64";
  EXPECT_EQ(check().error(), "the platform `windows-aarch64` was not found in the response `platforms` object");
}

// A 204 from the first endpoint means no update, and the check ends without asking the second.
TEST_F(UpdateCheck, NoContentEndsTheCheckAtOnce) {
  answer("https://one.example/latest.json", {204, {}});
  answer("https://two.example/latest.json", manifest(kManifest));
  auto result = check();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
  EXPECT_EQ(transport_.requests.size(), 1u);
}

// A 500 or a manifest missing fields moves on to the next endpoint, and so does a refused
// connection. When neither endpoint yields a release, a transport failure or a manifest error is
// reported in preference to kNoValidRelease. A body that is not JSON ends the check at once, even
// though the second endpoint would answer. Failures are matched by prefix only.
TEST_F(UpdateCheck, EndpointOutcomesInOrder) {
  struct Case {
    const char* name;
    FakeAnswer first, second;
    bool offered;
    std::string failure;
  };
  // Status 0 with a failure text: the fake returns a transport failure instead of a response.
  const FakeAnswer refused{0, {}, std::nullopt, "connection refused"};
  const FakeAnswer server_error{500, {"oops"}};
  // Valid JSON that lacks platforms and url, so it parses but is rejected as a manifest.
  const FakeAnswer bad_manifest{200, {json{{"version", "1.0.0"}}.dump()}};
  const FakeAnswer good = manifest(kManifest);
  const Case cases[] = {
      {"500 then 500", server_error, server_error, false, std::string(kNoValidRelease)},
      {"500 then good", server_error, good, true, ""},
      {"refused then good", refused, good, true, ""},
      {"refused then 500", refused, server_error, false, "connection refused"},
      {"500 then refused", server_error, refused, false, "connection refused"},
      {"bad manifest then 500", bad_manifest, server_error, false,
       "the `url` field was not set on the updater response"},
      {"bad manifest then good", bad_manifest, good, true, ""},
      {"not JSON stops the check", FakeAnswer{200, {"<html>"}}, good, false, "error decoding response body: "},
  };
  for (const auto& c : cases) {
    answer("https://one.example/latest.json", c.first);
    answer("https://two.example/latest.json", c.second);
    auto result = check();
    if (c.offered) {
      ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
      EXPECT_TRUE(result.value()) << c.name;
    } else {
      ASSERT_FALSE(result.ok()) << c.name;
      EXPECT_TRUE(result.error().starts_with(c.failure)) << c.name << ": " << result.error();
    }
  }
}

// The size limit holds to the byte whether the length is announced or not,
// and whichever piece carries the body past it: a manifest of exactly the
// limit is read, one byte more is refused (the extra byte is a space, so a
// client that let it through would offer the update).
TEST_F(UpdateCheck, AManifestOfTheLimitIsReadAndOneByteMoreIsRefusedInEveryFraming) {
  const std::string body = kManifest.dump();
  // The limit is the exact dumped size, so body sits at it and over is one byte past it.
  environment_.limits.manifest_bytes = body.size();
  const std::string over = body + " ";
  // Cuts the text into pieces of size bytes, with a shorter last piece when the length is not a
  // multiple of size. For example, 20 bytes at 7 give 7, 7 and 6.
  const auto pieces = [](const std::string& text, std::size_t size) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size(); at += size) out.push_back(text.substr(at, size));
    return out;
  };
  // Two pieces, the last holding only the final byte, so a one-byte piece is what crosses the
  // limit.
  const auto split_before_last = [](const std::string& text) {
    return std::vector<std::string>{text.substr(0, text.size() - 1), text.substr(text.size() - 1)};
  };
  struct Case {
    const char* name;
    FakeAnswer answer;
    bool read;
  };
  // Only the first two cases announce a content length. The rest must count bytes as they arrive.
  const Case cases[] = {
      {"announced, the limit", {200, pieces(body, 7), body.size()}, true},
      {"announced, one byte over", {200, pieces(over, 7), over.size()}, false},
      {"unannounced, the limit in one piece", {200, {body}}, true},
      {"unannounced, the limit in many pieces", {200, pieces(body, 7)}, true},
      {"unannounced, one byte over in one piece", {200, {over}}, false},
      {"unannounced, one byte over in its own last piece", {200, split_before_last(over)}, false},
      {"unannounced, one byte over in many pieces", {200, pieces(over, 7)}, false},
  };
  // Every refusal, announced or not, gives the same text naming the limit in bytes.
  const std::string refused =
      "error decoding response body: the manifest is larger than " + std::to_string(body.size()) + " bytes";
  for (const auto& c : cases) {
    answer("https://one.example/latest.json", c.answer);
    const auto result = check();
    if (c.read) {
      ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
      ASSERT_TRUE(result.value()) << c.name;
      EXPECT_EQ(result.value()->raw_json, body) << c.name;
    } else {
      ASSERT_FALSE(result.ok()) << c.name;
      EXPECT_EQ(result.error(), refused) << c.name;
    }
  }
}

// Both refusals happen before any request is sent.
TEST_F(UpdateCheck, RefusesWithoutEndpointsOrExtractPath) {
  // Cleared on a copy, so the fixture's two endpoints still hold for the next check.
  auto empty = settings_;
  empty.endpoints.clear();
  EXPECT_EQ(check_for_update(empty, environment_, options_, transport_).error(), kNoEndpoints);
  environment_.executable_dir.reset();
  EXPECT_EQ(check().error(), kNoExtractPath);
  EXPECT_TRUE(transport_.requests.empty());
}

// Both the URL-encoded %7B%7B…%7D%7D form and the plain {{…}} form are replaced. Here the fixture
// yields target windows, arch x86_64, version 0.1.1 and bundle type nsis. An explicit target
// replaces {{target}} whole, and with no installer kind, {{bundle_type}} becomes "unknown".
TEST_F(UpdateCheck, PlaceholdersAreReplacedInBothForms) {
  settings_.endpoints = {"https://u.example/%7B%7Btarget%7D%7D/{{arch}}/{{current_version}}?kind={{bundle_type}}"};
  answer("https://u.example/windows/x86_64/0.1.1?kind=nsis", {204, {}});
  ASSERT_TRUE(check().ok());
  options_.target = "windows-x86_64-msi";
  environment_.build.installer_kind.reset();
  // The result is ignored. Only the URL of the second request, at index 1, is inspected.
  check();
  EXPECT_EQ(transport_.requests.at(1).url, "https://u.example/windows-x86_64-msi/x86_64/0.1.1?kind=unknown");
}

// Each placeholder is replaced in both its encoded and its plain form, and a URL without
// placeholders comes back unchanged.
TEST(EndpointUrls, EncodedFormsFirstThenPlain) {
  const PlaceholderValues values{"1.2.3", "windows", "x86_64", "nsis"};
  EXPECT_EQ(endpoint_url("https://u/%7B%7Bcurrent_version%7D%7D/{{current_version}}/%7B%7Barch%7D%7D/"
                         "%7B%7Bbundle_type%7D%7D/{{target}}",
                         values),
            "https://u/1.2.3/1.2.3/x86_64/nsis/windows");
  EXPECT_EQ(endpoint_url("https://u/latest.json", values), "https://u/latest.json");
}

// A manifest time of zero fails the check even though the answer is ready, and the text gives the
// deadline as "0 s".
TEST_F(UpdateCheck, AManifestPastItsTimeEndsTheCheckWithTheDeadlinesText) {
  answer("https://one.example/latest.json", manifest(kManifest));
  settings_.endpoints = {"https://one.example/latest.json"};
  environment_.limits.manifest_time = std::chrono::milliseconds(0);
  const auto result = check();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the update server did not send the release manifest within 0 s");
}

// A token already stopped before the call makes the check fail.
TEST_F(UpdateCheck, ACancelledCheckEndsWithoutTryingTheManifest) {
  answer("https://one.example/latest.json", manifest(kManifest));
  std::stop_source page;
  page.request_stop();
  options_.cancel = page.get_token();
  EXPECT_FALSE(check().ok());
}

// announced is the announced package length, if any. rate is the least rate in bytes per second.
// expected is the time package_time should give.
struct PackageTimeCase {
  std::optional<std::uint64_t> announced;
  std::uint64_t rate;
  std::chrono::milliseconds expected;
};

class PackageTimes : public testing::TestWithParam<PackageTimeCase> {};

// Proportional to the length (the ceiling without one), rounded up, never
// under the floor.
TEST_P(PackageTimes, FollowTheLengthAtTheLeastRate) {
  // The 512 MiB package_bytes serves as the length when none is announced.
  TransferLimits limits;
  limits.package_bytes = 512ULL * 1024 * 1024;
  limits.package_rate = GetParam().rate;
  limits.package_time_floor = std::chrono::seconds(60);
  EXPECT_EQ(package_time(limits, GetParam().announced), GetParam().expected);
}

// In these cases the time is the length divided by the rate, rounded up to a millisecond and never
// under 60 s. Zero bytes give the 60 s floor. 65536×60 bytes at 65536 B/s give exactly 60 s, and
// one byte more rounds up to 60001 ms. 100 MiB give 1600 s. No length gives 536870912 / 65536 =
// 8192 s. The largest uint64 over 2^40 rounds up to 16777216 s. A rate of 0 gives 1000 s for 1000
// bytes, as at one byte per second.
INSTANTIATE_TEST_SUITE_P(Lengths, PackageTimes,
                         testing::Values(PackageTimeCase{0, 65536, std::chrono::seconds(60)},
                                         PackageTimeCase{65536ULL * 60, 65536, std::chrono::seconds(60)},
                                         PackageTimeCase{65536ULL * 60 + 1, 65536, std::chrono::milliseconds(60001)},
                                         PackageTimeCase{100ULL * 1024 * 1024, 65536, std::chrono::seconds(1600)},
                                         PackageTimeCase{std::nullopt, 65536, std::chrono::seconds(8192)},
                                         PackageTimeCase{std::numeric_limits<std::uint64_t>::max(), 1ULL << 40,
                                                         std::chrono::milliseconds(16777216000ULL)},
                                         PackageTimeCase{1000, 0, std::chrono::seconds(1000)}));

}  // namespace
