// The table generated from the console's real build output.
#include "assets/embedded_asset_table.hpp"
#include "scheme/asset_response.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// Folder of the console build the table is generated from. A key "/x" is compared with the file
// kDist/x once the leading slash is dropped.
const std::filesystem::path kDist = BRIMHALE_DIST_DIR;

class DistTable : public testing::Test {
 protected:
  brimhale::EmbeddedAssets assets{brimhale::embedded_asset_table()};

  // Returns the keys whose whole text matches pattern, in list order. regex_match needs a full
  // match, so a pattern must cover a key from start to end.
  std::vector<std::string> keys_matching(const std::string& pattern) const {
    std::vector<std::string> found;
    for (const auto& entry : assets.list_assets()) {
      if (std::regex_match(std::string(entry.key), std::regex(pattern))) found.emplace_back(entry.key);
    }
    return found;
  }
};

TEST_F(DistTable, HoldsTheStartPageOneScriptAndOneStyleSheet) {
  ASSERT_EQ(assets.list_assets().size(), 3u);
  EXPECT_EQ(keys_matching("/index\\.html").size(), 1u);
  EXPECT_EQ(keys_matching("/assets/index-[A-Za-z0-9_-]{8}\\.js").size(), 1u);
  EXPECT_EQ(keys_matching("/assets/index-[A-Za-z0-9_-]{8}\\.css").size(), 1u);
}

TEST_F(DistTable, EveryEntryDecompressesToTheFileOnDisk) {
  for (const auto& entry : assets.list_assets()) {
    SCOPED_TRACE(entry.key);
    const auto body = assets.get_asset(entry.key);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, brimhale::test::file_bytes(kDist / entry.key.substr(1)));
    // The stored bytes must be fewer than the decompressed body, so each entry is held compressed.
    EXPECT_LT(entry.stored_bytes.size(), body->size());
  }
}

TEST_F(DistTable, TheStartPageNamesTheStoredScriptAndStyleSheet) {
  const auto page = assets.get_asset("/index.html");
  ASSERT_TRUE(page.has_value());
  const std::string html(page->begin(), page->end());
  // Each stored asset key must appear quoted in the page, so the page links the stored files by
  // their stored names.
  for (const auto& key : keys_matching("/assets/.*")) EXPECT_NE(html.find("\"" + key + "\""), std::string::npos) << key;
}

TEST_F(DistTable, TheScriptHashIsThatOfTheScriptFile) {
  const auto scripts = keys_matching(".*\\.js");
  ASSERT_EQ(scripts.size(), 1u);
  // The page carries one script hash, computed over the bytes of the script file.
  const auto hashes = assets.script_hashes_for("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].text, brimhale::test::sha256_source(brimhale::test::file_bytes(kDist / scripts[0].substr(1))));
  EXPECT_EQ(hashes[0].text.size(), 53u);
}

TEST_F(DistTable, RoutesAndAMissingScriptGetTheStartPage) {
  const auto page = assets.get_asset("/index.html");
  ASSERT_TRUE(page.has_value());
  // A path with no asset, such as a client-side route, is answered with the start page as
  // text/html.
  const auto route = brimhale::respond_to_asset_path(assets, "/bookings");
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->body, *page);
  EXPECT_EQ(route->content_type, "text/html");
  // A missing script path also gets the start page body, but its content type follows the .js
  // extension.
  const auto missing = brimhale::respond_to_asset_path(assets, "/assets/index-00000000.js");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->body, *page);
  EXPECT_EQ(missing->content_type, "text/javascript");
  const auto script = brimhale::respond_to_asset_path(assets, keys_matching(".*\\.js").at(0));
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_NE(script->body, *page);
}

// The shipped console must talk to the local service; a build made with
// another API base (the end-to-end builds) must never end up embedded.
TEST_F(DistTable, TheEmbeddedConsoleCallsTheLocalService) {
  const auto scripts = keys_matching(".*\\.js");
  ASSERT_EQ(scripts.size(), 1u);
  const auto body = assets.get_asset(scripts[0]);
  ASSERT_TRUE(body.has_value());
  const std::string script(body->begin(), body->end());
  // Collects every absolute http or https URL in the script that ends in /api/v1; the resulting
  // set must hold only the local address.
  const std::regex base(R"(https?://[^"'`\s]*/api/v1)");
  std::set<std::string> bases;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), base); it != std::sregex_iterator(); ++it) {
    bases.insert(it->str());
  }
  EXPECT_EQ(bases, std::set<std::string>{"http://localhost:4000/api/v1"});
}

}  // namespace
