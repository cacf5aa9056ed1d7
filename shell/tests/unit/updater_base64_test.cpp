/*
 * Pins down the updater's text handling: the padding rules of decode_base64, the rejection of
 * malformed byte sequences by utf8_text, and reading a minisign public key both from its file and
 * from its configured base64 form. It also checks the messages check_updater_settings gives for
 * missing endpoints, bad keys and non-HTTPS URLs. Table cases carry names, so a failure shows
 * which rule broke. One Signer per suite supplies the real keys the key tests share.
 */
#include <gtest/gtest.h>

#include "updater/base64.hpp"
#include "updater/minisign.hpp"
#include "updater/settings.hpp"
#include "updater_test_support.hpp"

namespace {

using brimhale::updater::decode_base64;

struct Base64Case {
  const char* name;
  std::string text;
  std::optional<std::string> decoded;  // none: refused
};

class Base64Padding : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Padding, OneRuleForEveryReader) {
  const auto& c = GetParam();
  // A case with no decoded value must fail; any other case must succeed and produce exactly the
  // expected bytes.
  const auto result = decode_base64(c.text);
  if (!c.decoded) {
    EXPECT_FALSE(result.ok()) << c.text;
    return;
  }
  ASSERT_TRUE(result.ok()) << c.text << ": " << result.error();
  EXPECT_EQ(std::string(result.value().begin(), result.value().end()), *c.decoded);
}

// Both unpadded and correctly padded input decode. Input fails when its padding is partial,
// excessive, in the middle or after a full group, and also when it has a lone trailing digit, set
// unused bits in the last digit ("YR"), URL-safe digits, whitespace or a line feed.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64Padding,
    testing::Values(
        Base64Case{"Empty", "", ""}, Base64Case{"FullGroup", "YWJj", "abc"}, Base64Case{"OneByteUnpadded", "YQ", "a"},
        Base64Case{"OneBytePadded", "YQ==", "a"}, Base64Case{"TwoBytesUnpadded", "YWI", "ab"},
        Base64Case{"TwoBytesPadded", "YWI=", "ab"}, Base64Case{"PartialPadding", "YQ=", std::nullopt},
        Base64Case{"TooMuchPadding", "YWI==", std::nullopt}, Base64Case{"PaddingInTheMiddle", "YQ==YWJj", std::nullopt},
        Base64Case{"PaddingOfAFullGroup", "YWJj====", std::nullopt},
        Base64Case{"LoneTrailingCharacter", "YWJjZ", std::nullopt}, Base64Case{"UnusedBitsSet", "YR", std::nullopt},
        Base64Case{"UrlSafeAlphabet", "-_8", std::nullopt}, Base64Case{"Whitespace", "YW Jj", std::nullopt},
        Base64Case{"TrailingLineFeed", "YWJj\n", std::nullopt}, Base64Case{"NotBase64", "not base64!", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Text, RefusesWhatIsNotText) {
  using brimhale::updater::utf8_text;
  // A valid two-byte sequence after ASCII and a valid four-byte sequence both pass.
  EXPECT_TRUE(utf8_text({'o', 'k', 0xC3, 0xA9}).ok());
  EXPECT_TRUE(utf8_text({0xF0, 0x9F, 0x98, 0x80}).ok());
  for (const std::vector<std::uint8_t>& bad : std::vector<std::vector<std::uint8_t>>{
           {0xFF}, {0xC3}, {0xC0, 0x80}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80}, {'a', 0x80}}) {
    // Each of the six refused inputs starts with a different byte, so printing the first byte
    // shows which case failed.
    EXPECT_FALSE(utf8_text(bad).ok()) << static_cast<int>(bad[0]);
  }
}

// The configured form of a real key, then broken ways of writing it.
class ConfiguredKeys : public testing::Test {
 protected:
  // The signer is built once and shared by every test in the suite. Because it is a raw static
  // pointer, TearDownTestSuite must delete it.
  static void SetUpTestSuite() { signer_ = new brimhale::updater::test::Signer(); }
  static void TearDownTestSuite() { delete signer_; }
  static brimhale::updater::test::Signer* signer_;
};
// A non-inline static data member needs this definition outside the class.
brimhale::updater::test::Signer* ConfiguredKeys::signer_ = nullptr;

TEST_F(ConfiguredKeys, TheKeyFileAndItsConfiguredFormsReadAlike) {
  using namespace brimhale::updater;
  const std::string file = signer_->public_key_file();
  const auto from_file = parse_public_key(file);
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  for (bool padded : {false, true}) {
    // Both the padded and the unpadded base64 of the whole key file must give the same key id and
    // key as parsing the file text directly.
    const auto configured = read_configured_public_key(test::to_base64(file, padded));
    ASSERT_TRUE(configured.ok()) << configured.error();
    EXPECT_EQ(configured.value().key_id, from_file.value().key_id);
    EXPECT_EQ(configured.value().key, from_file.value().key);
  }
  // The comment names the key id, written as hexadecimal of its little-endian
  // value without leading zeros (one key in 256 has a zero top byte).
  char id[17];
  std::uint64_t value = 0;
  // Folding the eight id bytes from index 7 down makes byte 0 the least significant: the bytes 01
  // 00 00 00 00 00 00 00 give the value 1, printed as "1".
  for (int i = 7; i >= 0; --i) value = (value << 8) | from_file.value().key_id[static_cast<std::size_t>(i)];
  // %llX prints uppercase hex without leading zeros; at most 16 digits plus the NUL fit in id.
  std::snprintf(id, sizeof id, "%llX", static_cast<unsigned long long>(value));
  EXPECT_NE(file.find(std::string("public key ") + id + "\n"), std::string::npos) << file;
}

TEST_F(ConfiguredKeys, BrokenKeysAreRefusedWithTheirReason) {
  using namespace brimhale::updater;
  const std::string file = signer_->public_key_file();
  // key_line is everything after the first newline, that is, the key line alone.
  const std::string key_line = file.substr(file.find('\n') + 1);
  std::string wrong_algorithm = file;
  // The key line starts with "Ed"; raising its third base64 digit by 4 makes it "Ee".
  wrong_algorithm[file.find('\n') + 3] += 4;
  // Every case has the wrong shape rather than wrong key content: a missing first line, an extra
  // line, a first line that is not a proper comment, or a key cut short by dropping the last six
  // characters and adding a newline back. All of them must report kInvalidEncoding.
  const std::pair<std::string, std::string> cases[] = {
      {"only the key line", key_line},
      {"three lines", file + "extra\n"},
      {"no comment line", "comment\n" + key_line},
      {"short key", file.substr(0, file.size() - 6) + "\n"},
  };
  for (const auto& [name, text] : cases) {
    // The unpadded form is used, so padding plays no part in any of these refusals.
    const auto result = read_configured_public_key(test::to_base64(text, false));
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error(), kInvalidEncoding) << name;
  }
  const auto algorithm = read_configured_public_key(test::to_base64(wrong_algorithm, false));
  ASSERT_FALSE(algorithm.ok());
  EXPECT_EQ(algorithm.error(), kUnexpectedAlgorithm);
  // Decoded bytes that are not valid text are refused with a message that begins "The signature ",
  // and no other reason is given.
  const auto not_text = read_configured_public_key(test::to_base64("\xff\xfe key", false));
  ASSERT_FALSE(not_text.ok());
  EXPECT_TRUE(not_text.error().starts_with("The signature ")) << not_text.error();
  // Input that is not base64 at all is refused; only the failure is checked, not its message.
  EXPECT_FALSE(read_configured_public_key("not base64!").ok());
}

TEST_F(ConfiguredKeys, SettingsCheckNamesTheFault) {
  brimhale::UpdaterPluginSettings settings;
  settings.endpoints = {"https://updates.example/latest.json"};
  settings.pubkey = signer_->configured_key();
  // These settings pass, and each case below changes only the fields it lists, so a failure comes
  // from that change.
  EXPECT_TRUE(brimhale::updater::check_updater_settings(settings).ok());

  struct Case {
    std::vector<std::string> endpoints;
    std::string pubkey;
    bool insecure;
    std::string fault;
  };
  const Case cases[] = {
      {{}, settings.pubkey, false, "no update endpoint is configured"},
      {{"https://a.example/latest.json"}, "bm90IGEga2V5", false, "is not a minisign public key"},
  };
  for (const auto& c : cases) {
    // Copying the valid settings gives every case the same starting point.
    auto s = settings;
    s.endpoints = c.endpoints;
    s.pubkey = c.pubkey;
    s.dangerous_insecure_transport_protocol = c.insecure;
    const auto status = brimhale::updater::check_updater_settings(s);
    ASSERT_FALSE(status.ok()) << c.fault;
    // A substring match pins only the part of the message that names the fault.
    EXPECT_NE(status.error().find(c.fault), std::string::npos) << status.error();
  }
}

// The https-only rule: every endpoint, unless plain transport was allowed.
struct SchemeCase {
  const char* name;
  std::vector<std::string> endpoints;
  bool insecure_allowed;
  std::string fault;  // empty: accepted
};

// gtest finds this overload by argument-dependent lookup in the same namespace, so a failing
// parameter prints as its name and endpoints instead of raw bytes.
void PrintTo(const SchemeCase& c, std::ostream* os) {
  *os << c.name << ":";
  for (const auto& endpoint : c.endpoints) *os << ' ' << endpoint;
  if (c.insecure_allowed) *os << " (plain transport allowed)";
}

class EndpointSchemes : public testing::TestWithParam<SchemeCase> {};

TEST_P(EndpointSchemes, OnlyHttpsUnlessPlainTransportIsAllowed) {
  brimhale::UpdaterPluginSettings settings;
  settings.endpoints = GetParam().endpoints;
  // A fixed valid key means that only the endpoints and the plain-transport flag decide the
  // result.
  settings.pubkey = brimhale::updater::test::kSomePublicKey;
  settings.dangerous_insecure_transport_protocol = GetParam().insecure_allowed;
  const auto status = brimhale::updater::check_updater_settings(settings);
  if (GetParam().fault.empty()) {
    EXPECT_TRUE(status.ok()) << status.error();
  } else {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), GetParam().fault);
  }
}

// The scheme must be exactly https: a plain second endpoint is named in the message, "https+unix"
// is refused although it starts with the same letters, and a string with no scheme gets its own
// "is not a URL" message.
INSTANTIATE_TEST_SUITE_P(
    Table, EndpointSchemes,
    testing::Values(SchemeCase{"Https", {"https://updates.example/latest.json"}, false, ""},
                    SchemeCase{"PlainHttp",
                               {"http://updates.example/latest.json"},
                               false,
                               "the update endpoint \"http://updates.example/latest.json\" does not use HTTPS"},
                    SchemeCase{"PlainHttpAllowed", {"http://updates.example/latest.json"}, true, ""},
                    SchemeCase{"SecondEndpointPlain",
                               {"https://a.example/latest.json", "http://b.example/latest.json"},
                               false,
                               "the update endpoint \"http://b.example/latest.json\" does not use HTTPS"},
                    SchemeCase{"OtherScheme",
                               {"ftp://b.example/latest.json"},
                               false,
                               "the update endpoint \"ftp://b.example/latest.json\" does not use HTTPS"},
                    SchemeCase{"SchemeThatStartsLikeHttps",
                               {"https+unix://a.example/latest.json"},
                               false,
                               "the update endpoint \"https+unix://a.example/latest.json\" does not use HTTPS"},
                    SchemeCase{"NotAUrl", {"latest.json"}, false, "the update endpoint \"latest.json\" is not a URL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
