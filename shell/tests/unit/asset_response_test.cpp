/*
 * Tests how a request path becomes a served file and its content type, and how a webview address
 * is reduced to such a path. It also covers how percent escapes decode and when a file's bytes
 * override its extension's type. MemoryAssets stands in for the embedded table and records every
 * key it is asked for, so the lookup order can be checked as well as the outcome. Each
 * parameterised suite pairs an input with the key or text it should produce, and PrintTo makes a
 * failure name that input.
 */
#include "scheme/asset_response.hpp"
#include "core/own_origin.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using brimhale::test::bytes_of;

// Bytes that open as a PNG. They are stored under both a .png name and a .svg name, to show which
// of extension and bytes decides the type.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of image";

// Plain in-memory files; counts lookups so the fallback order is visible.
class MemoryAssets final : public brimhale::AssetSource {
 public:
  // std::less<> allows find with a string_view key. Some keys hold a space, UTF-8 or the
  // replacement character, so that they match requests only after decoding. Entries holding NUL
  // bytes are built with an explicit length, since a plain literal would stop at the first NUL.
  std::map<std::string, std::string, std::less<>> files{
      {"/index.html", "<!doctype html>start page"},
      {"/assets/index-Ab12Cd34.js", "console.log('app')"},
      {"/assets/index-Ef56Gh78.css", "body{}"},
      {"/about.html", "about page"},
      {"/docs/index.html", "docs page"},
      {"/assets/my file.css", "spaced"},
      {"/caf\xC3\xA9.txt", "accented"},
      {"/bad\xEF\xBF\xBD.txt", "replaced"},
      {"/logo.png", kPng},
      {"/logo.svg", kPng},  // svg keeps its type whatever the bytes
      {"/data.json", "{}"},
      {"/module.mjs", "export {}"},
      {"/notes.txt", "notes"},
      {"/favicon.ico", std::string("\x00\x00\x01\x00", 4) + "icon"},
      {"/blob", std::string("PK\x03\x04", 4) + "zip"},
  };
  // Mutable because get_asset is const.
  mutable std::vector<std::string> asked;

  void prepare() override {}
  std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const override {
    // The key is recorded before the lookup, so misses show up in the log too.
    asked.emplace_back(key);
    const auto it = files.find(key);
    if (it == files.end()) return std::nullopt;
    return bytes_of(it->second);
  }
  std::vector<brimhale::StoredAsset> list_assets() const override { return {}; }
  std::vector<brimhale::CspHash> script_hashes_for(std::string_view) const override { return {}; }
};

struct PathCase {
  std::string request;
  std::string served_key;
  std::string content_type;
};

// gtest calls this to name a parameter in its output, so failures show the request path.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << '"' << c.request << '"';
}

class PathMapping : public testing::TestWithParam<PathCase> {};

TEST_P(PathMapping, ServesTheExpectedFileWithItsType) {
  const auto& c = GetParam();
  MemoryAssets assets;
  const auto response = brimhale::respond_to_asset_path(assets, c.request);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, bytes_of(assets.files.at(c.served_key)));
  EXPECT_EQ(response->content_type, c.content_type);
}

// An empty path and "/" both serve the start page. A route with no file also falls back to the
// start page, as text/html. When a .js or .ico file is missing, the start page is served under the
// requested extension's type. Escapes are decoded before the lookup: "%69ndex.html" reaches
// "/index.html", and "%FF" becomes the replacement character.
INSTANTIATE_TEST_SUITE_P(
    Requests, PathMapping,
    testing::Values(
        PathCase{"", "/index.html", "text/html"}, PathCase{"/", "/index.html", "text/html"},
        PathCase{"/index.html", "/index.html", "text/html"},
        PathCase{"/assets/index-Ab12Cd34.js", "/assets/index-Ab12Cd34.js", "text/javascript"},
        PathCase{"/assets/index-Ef56Gh78.css", "/assets/index-Ef56Gh78.css", "text/css"},
        // A missing script still gets the start page, labelled by the path asked for.
        PathCase{"/assets/index-Missing0.js", "/index.html", "text/javascript"},
        PathCase{"/bookings", "/index.html", "text/html"}, PathCase{"/bookings/", "/index.html", "text/html"},
        PathCase{"/dashboard", "/index.html", "text/html"},
        PathCase{"/bookings/2024-05-01", "/index.html", "text/html"}, PathCase{"/about", "/about.html", "text/html"},
        PathCase{"/about/", "/about.html", "text/html"}, PathCase{"/docs", "/docs/index.html", "text/html"},
        PathCase{"/docs/", "/docs/index.html", "text/html"},
        PathCase{"/assets/my%20file.css", "/assets/my file.css", "text/css"},
        PathCase{"/caf%C3%A9.txt", "/caf\xC3\xA9.txt", "text/plain"},
        PathCase{"/bad%FF.txt", "/bad\xEF\xBF\xBD.txt", "text/plain"},
        PathCase{"/%69ndex.html", "/index.html", "text/html"}, PathCase{"/logo.png", "/logo.png", "image/png"},
        PathCase{"/logo.svg", "/logo.svg", "image/svg+xml"}, PathCase{"/data.json", "/data.json", "application/json"},
        PathCase{"/module.mjs", "/module.mjs", "text/javascript"}, PathCase{"/notes.txt", "/notes.txt", "text/plain"},
        PathCase{"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
        PathCase{"/blob", "/blob", "application/zip"},
        // An icon the table lacks: the start page, under the requested path's type.
        PathCase{"/apple-touch-icon.ico", "/index.html", "image/vnd.microsoft.icon"},
        PathCase{"/missing.png", "/index.html", "text/html"}));

// One trailing slash is removed first. The lookup then tries the path, the path plus .html, the
// path plus /index.html, and finally the start page.
TEST(PathMapping, TriesThePathThenHtmlThenIndexThenTheStartPage) {
  MemoryAssets assets;
  brimhale::respond_to_asset_path(assets, "/nowhere/");
  EXPECT_EQ(assets.asked,
            (std::vector<std::string>{"/nowhere", "/nowhere.html", "/nowhere/index.html", "/index.html"}));
}

// "/docs//" is first looked up as "/docs/": only one slash is removed.
TEST(PathMapping, DropsOnlyOneTrailingSlash) {
  MemoryAssets assets;
  brimhale::respond_to_asset_path(assets, "/docs//");
  ASSERT_FALSE(assets.asked.empty());
  EXPECT_EQ(assets.asked.front(), "/docs/");
}

// Without a start page, a path that matches nothing answers nothing. "/about" still answers
// through "/about.html".
TEST(PathMapping, WithoutAStartPageAMissAnswersNothing) {
  MemoryAssets assets;
  assets.files.erase("/index.html");
  EXPECT_FALSE(brimhale::respond_to_asset_path(assets, "/bookings").has_value());
  EXPECT_TRUE(brimhale::respond_to_asset_path(assets, "/about").has_value());
}

// The address as the webview asks for it: whatever its escapes, a path
// of ours is answered, a bad escape naming no file with the start page.
struct AddressCase {
  std::string uri;
  std::optional<std::string> served_key;  // nothing: not our origin, no answer
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << '"' << c.uri << '"';
}

class OwnAddresses : public testing::TestWithParam<AddressCase> {};

// own_origin_path gives a path only when the address begins with exactly this origin followed by a
// slash. The query and fragment are dropped, whatever escapes they hold. A malformed escape in the
// path decodes to a key with no file, so the start page answers.
TEST_P(OwnAddresses, AreAnsweredWhateverTheirEscapes) {
  const auto& c = GetParam();
  MemoryAssets assets;
  const auto path = brimhale::own_origin_path(c.uri, "brimhale://localhost");
  ASSERT_EQ(path.has_value(), c.served_key.has_value());
  if (!path) return;
  const auto response = brimhale::respond_to_asset_path(assets, *path);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, bytes_of(assets.files.at(*c.served_key)));
}

// "about?x=%zz" serves about.html because the query is cut off, while "about%zz" misses and falls
// back to the start page. A bare origin without a slash, a longer host name, another host and
// about:blank give no path at all.
INSTANTIATE_TEST_SUITE_P(Addresses, OwnAddresses,
                         testing::Values(AddressCase{"brimhale://localhost/", "/index.html"},
                                         AddressCase{"brimhale://localhost/%", "/index.html"},
                                         AddressCase{"brimhale://localhost/%zz", "/index.html"},
                                         AddressCase{"brimhale://localhost/bookings%", "/index.html"},
                                         AddressCase{"brimhale://localhost/a%2", "/index.html"},
                                         AddressCase{"brimhale://localhost/rooms%G0", "/index.html"},
                                         AddressCase{"brimhale://localhost/%C3%28", "/index.html"},
                                         AddressCase{"brimhale://localhost/%zz?q=%", "/index.html"},
                                         AddressCase{"brimhale://localhost/about%zz", "/index.html"},
                                         AddressCase{"brimhale://localhost/about?x=%zz", "/about.html"},
                                         AddressCase{"brimhale://localhost/notes.txt#%", "/notes.txt"},
                                         AddressCase{"brimhale://localhost/assets/my%20file.css",
                                                     "/assets/my file.css"},
                                         AddressCase{"brimhale://localhost", std::nullopt},
                                         AddressCase{"brimhale://localhost.evil/%zz", std::nullopt},
                                         AddressCase{"brimhale://other/index.html", std::nullopt},
                                         AddressCase{"about:blank", std::nullopt}));

struct DecodeCase {
  std::string input;
  std::string expected;
};

class PercentDecoding : public testing::TestWithParam<DecodeCase> {};

// Two hex digits in either case decode to a byte. A "%" that lacks two hex digits after it is kept
// as written. Decoded bytes that do not form valid UTF-8 become replacement characters: a cut-off
// three-byte sequence gives one, an overlong pair gives two, an encoded surrogate three, and a
// sequence past the largest code point four. A raw invalid byte is replaced in the same way.
TEST_P(PercentDecoding, DecodesAndReplacesInvalidSequences) {
  EXPECT_EQ(brimhale::percent_decode_lossy(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PercentDecoding,
                         testing::Values(DecodeCase{"plain/path", "plain/path"}, DecodeCase{"%41%62c", "Abc"},
                                         DecodeCase{"%2F%2f", "//"}, DecodeCase{"%zz", "%zz"}, DecodeCase{"a%4", "a%4"},
                                         DecodeCase{"%", "%"}, DecodeCase{"100%", "100%"},
                                         DecodeCase{"%C3%A9", "\xC3\xA9"}, DecodeCase{"%FF", "\xEF\xBF\xBD"},
                                         DecodeCase{"x%E2%82y", "x\xEF\xBF\xBDy"},
                                         DecodeCase{"%E2%82%AC", "\xE2\x82\xAC"},
                                         DecodeCase{"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         DecodeCase{"a%ED%A0%80b",
                                                    "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                    "b"},
                                         DecodeCase{"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
                                         DecodeCase{"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                                         DecodeCase{"\xC3", "\xEF\xBF\xBD"}));

struct SignatureCase {
  std::string path;
  std::string body;
  std::string content_type;
};

class ContentTypes : public testing::TestWithParam<SignatureCase> {};

// The extension gives the type unless a known signature in the body overrides it. A gzip body
// under .js reports gzip, but .svg keeps its type whatever the bytes. A RIFF body that is not
// WEBP, an empty body, a two-byte "PK", a ".gz" name and a dot in a directory name all fall to the
// extension's type or to text/html.
TEST_P(ContentTypes, FollowTheExtensionUnlessTheBytesSayOtherwise) {
  const auto& c = GetParam();
  EXPECT_EQ(brimhale::content_type_for(c.path, bytes_of(c.body)), c.content_type);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Bodies, ContentTypes,
                         testing::Values(SignatureCase{"file.bin", "\xFF\xD8\xFF\xE0"s, "image/jpeg"},
                                         SignatureCase{"file.bin", "GIF89a...", "image/gif"},
                                         SignatureCase{"file.bin", "RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
                                         SignatureCase{"file.bin", "RIFF\x10\x00\x00\x00WAVE"s, "text/html"},
                                         SignatureCase{"file.js", "\x1F\x8B\x08\x00"s, "application/gzip"},
                                         SignatureCase{"doc.txt", "%PDF-1.7", "application/pdf"},
                                         SignatureCase{"font.css", "wOF2\x00\x01"s, "font/woff2"},
                                         SignatureCase{"image.svg", "\x1F\x8B\x08\x00"s, "image/svg+xml"},
                                         SignatureCase{"page.html", "<html>", "text/html"},
                                         SignatureCase{"style.css", "", "text/css"},
                                         SignatureCase{"archive.tar.gz", "plain", "text/html"},
                                         SignatureCase{"dashboard", "PK", "text/html"},
                                         SignatureCase{"assets.v2/app", "x", "text/html"}));

}  // namespace
