/*
 * Tests the release signature check from start to finish, using minisign signature files that
 * Signer makes in prehashed or legacy form with its own key. A second Signer supplies a foreign
 * key. The signature passed to the code is the signature file in base64, so tampering is done on
 * the file text and then re-encoded. verify_package, download_package and download_and_install run
 * against a FakeTransport that serves fixed bodies and a RecordingHost that records started
 * programs and whether the app exited. Each refusal must come after the whole body, leave no file
 * and start nothing. A good package must be saved, started with passive NSIS arguments, and end
 * the app.
 */
#include <gtest/gtest.h>

#include "updater/download.hpp"
#include "updater/installer.hpp"
#include "updater/minisign.hpp"
#include "updater_fakes.hpp"
#include "updater_test_support.hpp"

namespace {

using namespace brimhale::updater;
using brimhale::updater::test::FakeTransport;
using brimhale::updater::test::RecordingHost;
using brimhale::updater::test::Signer;
using brimhale::updater::test::to_base64;
using nlohmann::json;

class Signatures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    signer_ = new Signer();
    other_ = new Signer();
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete other_;
  }
  // MZ followed by 5000 varying bytes, 5002 in all, so the package is taken as an NSIS executable.
  static std::vector<std::uint8_t> package() {
    std::vector<std::uint8_t> bytes{'M', 'Z'};
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    return bytes;
  }
  static Signer* signer_;
  static Signer* other_;
};
Signer* Signatures::signer_ = nullptr;
Signer* Signatures::other_ = nullptr;

TEST_F(Signatures, BothFormsVerify) {
  for (bool legacy : {false, true}) {
    const auto signature = signer_->release_signature(package(), legacy);
    const auto status = verify_package(package(), signature, signer_->configured_key());
    EXPECT_TRUE(status.ok()) << (legacy ? "legacy: " : "prehashed: ") << status.error();
    // Only the non-legacy form is marked as prehashed.
    EXPECT_EQ(read_release_signature(signature).value().prehashed, !legacy);
  }
}

// Changes one character of a line of the signature file, keeping it base64.
std::string flip_in_line(const std::string& file, int line, std::size_t at) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = file.find('\n', start) + 1;
  std::string out = file;
  char& c = out[start + at];
  c = c == 'A' ? 'B' : 'A';
  return out;
}

struct Tamper {
  const char* name;
  std::function<std::string(const std::string& file)> signature;  // from the good signature file
  std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> bytes;
  std::string text;
  bool legacy = false;
};

TEST_F(Signatures, EveryTamperingIsRefusedAndNothingIsSaved) {
  const auto keep = [](std::vector<std::uint8_t> b) { return b; };
  const auto same = [](const std::string& f) { return to_base64(f); };
  // Only the start of this failure text is fixed, so the case is matched by prefix.
  const std::string not_decoded = "The signature ";
  const std::vector<Tamper> cases = {
      {"flipped byte at the start", same,
       [](auto b) {
         b[2] ^= 1;
         return b;
       },
       std::string(kVerificationFailed)},
      {"flipped byte in the middle", same,
       [](auto b) {
         b[2500] ^= 0x80;
         return b;
       },
       std::string(kVerificationFailed)},
      {"flipped last byte", same,
       [](auto b) {
         b.back() ^= 1;
         return b;
       },
       std::string(kVerificationFailed)},
      {"flipped byte, legacy", same,
       [](auto b) {
         b[100] ^= 1;
         return b;
       },
       std::string(kVerificationFailed), true},
      {"one byte more", same,
       [](auto b) {
         b.push_back(0);
         return b;
       },
       std::string(kVerificationFailed)},
      {"flipped signature", [](const std::string& f) { return to_base64(flip_in_line(f, 1, 40)); }, keep,
       std::string(kVerificationFailed)},
      {"flipped key id in signature", [](const std::string& f) { return to_base64(flip_in_line(f, 1, 5)); }, keep,
       std::string(kDifferentKey)},
      {"changed trusted comment",
       [](const std::string& f) {
         std::string out = f;
         out.replace(out.find("timestamp:1700000000"), 20, "timestamp:1700000001");
         return to_base64(out);
       },
       keep, std::string(kVerificationFailed)},
      {"flipped global signature", [](const std::string& f) { return to_base64(flip_in_line(f, 3, 10)); }, keep,
       std::string(kVerificationFailed)},
      {"another key", [](const std::string&) { return to_base64(other_->signature_file(package())); }, keep,
       std::string(kDifferentKey)},
      {"truncated signature", [](const std::string& f) { return to_base64(f.substr(0, f.size() / 2)); }, keep,
       std::string(kInvalidEncoding)},
      {"missing global signature",
       [](const std::string& f) {
         // Searching back from size - 2 skips the final newline; keeping through cut + 1 drops
         // only the last line.
         const auto cut = f.rfind('\n', f.size() - 2);
         return to_base64(f.substr(0, cut + 1));
       },
       keep, std::string(kInvalidEncoding)},
      {"unknown algorithm",
       [](const std::string& f) {
         // The signature line starts with "ED"; raising its third base64 digit by 4 makes it "EE".
         std::string out = f;
         // The offset is 3 because find points at the newline, so the third base64 character of
         // the next line sits three places after it.
         out[out.find('\n') + 3] += 4;
         return to_base64(out);
       },
       keep, std::string(kUnsupportedAlgorithm)},
      {"non-base64", [](const std::string&) { return std::string("this is not base64!"); }, keep,
       "invalid base64: unexpected character at offset 4"},
      {"base64 that is not text", [](const std::string&) { return to_base64("\xff\xfe\xfd not text"); }, keep,
       not_decoded},
      {"empty signature", [](const std::string&) { return std::string(); }, keep, std::string(kInvalidEncoding)},
  };
  // Each case gets a fresh scratch folder so an empty folder afterwards proves nothing was saved
  // for that case.
  for (const auto& c : cases) {
    brimhale::updater::test::ScratchFolder temp;
    const std::string good = signer_->signature_file(package(), c.legacy);
    const std::string signature = c.signature(good);
    const auto bytes = c.bytes(package());

    FakeTransport transport;
    transport.answers["https://dl.example/p.exe"] = {200, {std::string(bytes.begin(), bytes.end())}};
    FoundUpdate update;
    update.package = {"https://dl.example/p.exe", signature};
    InstallContext context{"Brimhale OS", "0.1.2"};
    context.temp_root = temp.path();
    RecordingHost host;
    std::vector<json> events;
    const auto installed = download_and_install(
        update, {}, signer_->configured_key(), transport, [&](const json& e) { events.push_back(e); }, context, host);
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_TRUE(installed.error().starts_with(c.text)) << c.name << ": " << installed.error();
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}})) << c.name;  // verified after the whole body
    EXPECT_TRUE(temp.contents().empty()) << c.name;
    EXPECT_TRUE(host.started.empty()) << c.name;
    EXPECT_FALSE(host.exited) << c.name;
  }
}

// A verified package is saved and started once with the passive NSIS arguments. The file started
// holds exactly the downloaded bytes, and the app is told to exit.
TEST_F(Signatures, AVerifiedPackageIsSavedStartedAndTheApplicationEnds) {
  brimhale::updater::test::ScratchFolder temp;
  FakeTransport transport;
  const auto bytes = package();
  transport.answers["https://dl.example/p.exe"] = {200, {std::string(bytes.begin(), bytes.end())}};
  FoundUpdate update;
  update.package = {"https://dl.example/p.exe", signer_->release_signature(bytes)};
  InstallContext context{"Brimhale OS", "0.1.2"};
  context.temp_root = temp.path();
  RecordingHost host;
  const auto installed = download_and_install(
      update, {}, signer_->configured_key(), transport, [](const json&) {}, context, host);
  ASSERT_TRUE(installed.ok()) << installed.error();
  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].arguments, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS"}));
  EXPECT_EQ(brimhale::updater::test::read_bytes(host.started[0].program), bytes);
  EXPECT_TRUE(host.exited);
}

TEST_F(Signatures, DownloadEventsInOrderThenVerifiedBytes) {
  const auto bytes = package();
  FakeTransport transport;
  const std::string body(bytes.begin(), bytes.end());
  // The three pieces are 1000, 3000 and 1002 bytes, the last being what remains of the 5002.
  transport.answers["https://dl.example/p.exe"] = {
      200, {body.substr(0, 1000), body.substr(1000, 3000), body.substr(4000)}, bytes.size()};
  FoundUpdate update;
  update.package = {"https://dl.example/p.exe", signer_->release_signature(bytes)};
  update.headers = {{"x-property", "lakeside"}};
  std::vector<json> events;
  auto downloaded = download_package(update, {{{"x-trace", "1"}}, std::nullopt}, signer_->configured_key(), transport,
                                     [&](const json& e) { events.push_back(e); });
  ASSERT_TRUE(downloaded.ok()) << downloaded.error();
  EXPECT_EQ(downloaded.value(), bytes);
  EXPECT_EQ(events, (std::vector<json>{{{"event", "Started"}, {"data", {{"contentLength", bytes.size()}}}},
                                       {{"event", "Progress"}, {"data", {{"chunkLength", 1000}}}},
                                       {{"event", "Progress"}, {"data", {{"chunkLength", 3000}}}},
                                       {{"event", "Progress"}, {"data", {{"chunkLength", 1002}}}},
                                       {{"event", "Finished"}}}));
  // Accept comes first, then the update's own headers, then those passed to download_package.
  EXPECT_EQ(transport.requests.at(0).headers,
            (HeaderList{{"Accept", "application/octet-stream"}, {"x-property", "lakeside"}, {"x-trace", "1"}}));
}

TEST_F(Signatures, NoDeclaredLengthAndEmptyBodies) {
  FakeTransport transport;
  transport.answers["https://dl.example/p.exe"] = {200, {"MZ"}, std::nullopt};
  FoundUpdate update;
  update.package = {"https://dl.example/p.exe", signer_->release_signature({'M', 'Z'})};
  std::vector<json> events;
  ASSERT_TRUE(download_package(update, {}, signer_->configured_key(), transport, [&](const json& e) {
                events.push_back(e);
              }).ok());
  // Without a declared length, Started reports contentLength as null.
  EXPECT_EQ(events.at(0), (json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}));

  events.clear();
  // An empty body declared as zero bytes sends no Started or Progress, only Finished, and the
  // signature over empty input verifies.
  transport.answers["https://dl.example/p.exe"] = {200, {}, 0};
  update.package.signature = signer_->release_signature({});
  ASSERT_TRUE(download_package(update, {}, signer_->configured_key(), transport, [&](const json& e) {
                events.push_back(e);
              }).ok());
  EXPECT_EQ(events, (std::vector<json>{{{"event", "Finished"}}}));
}

TEST_F(Signatures, StatusOutsideSuccessGivesItsText) {
  FakeTransport transport;
  transport.answers["https://dl.example/p.exe"] = {404, {"gone"}};
  FoundUpdate update;
  update.package = {"https://dl.example/p.exe", signer_->release_signature(package())};
  std::vector<json> events;
  auto downloaded =
      download_package(update, {}, signer_->configured_key(), transport, [&](const json& e) { events.push_back(e); });
  ASSERT_FALSE(downloaded.ok());
  // A status outside the success range fails with its code and reason before any event is sent.
  EXPECT_EQ(downloaded.error(), "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(events.empty());
}

}  // namespace
