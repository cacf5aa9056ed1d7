/*
 * Checks the embedded asset table built from the fixture build and EmbeddedAssets reading it. Keys
 * must match exactly, bodies decompress to the fixture files, and entries sit in the order of
 * their perfect-hash slots. A hand-built table with damaged brotli streams or wrong stored sizes
 * shows that each such entry answers nothing rather than partial bytes. FixtureTable gives each
 * test a fresh table and an EmbeddedAssets over it.
 */
#include "assets/embedded_asset_table.hpp"
#include "assets/perfect_hash_layout.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using brimhale::EmbeddedAssets;
using brimhale::test::file_bytes;

const std::filesystem::path kFixture = BRIMHALE_FIXTURE_DIST;
constexpr std::string_view kScriptKey = "/assets/index-Fx7test1.js";
constexpr std::string_view kPageKey = "/index.html";
constexpr std::string_view kStyleKey = "/assets/index-Fx7test2.css";

class FixtureTable : public testing::Test {
 protected:
  // table is declared before assets, so it is already initialized when assets is built from it.
  brimhale::EmbeddedAssetTable table = brimhale::embedded_asset_table();
  EmbeddedAssets assets{table};
};

TEST_F(FixtureTable, EachKeyAnswersTheFileDecompressed) {
  for (auto key : {kScriptKey, kPageKey, kStyleKey}) {
    SCOPED_TRACE(key);
    const auto body = assets.get_asset(key);
    ASSERT_TRUE(body.has_value());
    // substr(1) drops the leading slash. An absolute right-hand side would replace kFixture in
    // operator/ instead of joining onto it.
    EXPECT_EQ(*body, file_bytes(kFixture / key.substr(1)));
  }
}

TEST_F(FixtureTable, StoresEachFileAsBrotliWithItsDecodedSize) {
  for (const auto& [key, stored, decoded_size] : assets.list_assets()) {
    SCOPED_TRACE(key);
    const auto plain = file_bytes(kFixture / key.substr(1));
    // Stored bytes that differ from the file show that the file was compressed. The recorded
    // decoded size must still equal the file's length.
    EXPECT_FALSE(std::equal(stored.begin(), stored.end(), plain.begin(), plain.end()));
    EXPECT_EQ(decoded_size, plain.size());
  }
}

class FixtureMisses : public FixtureTable, public testing::WithParamInterface<std::string_view> {};

TEST_P(FixtureMisses, AnswerNothing) {
  EXPECT_FALSE(assets.get_asset(GetParam()).has_value());
}

// Lookup is exact: case-sensitive, with the leading slash and no trailing slash. "/" and "" are
// not turned into the start page here.
INSTANTIATE_TEST_SUITE_P(Keys, FixtureMisses,
                         testing::Values("index.html", "/", "", "/INDEX.HTML", "/Index.html", "/index.htm",
                                         "/index.html/", "/favicon.ico", "assets/index-Fx7test1.js"));

TEST_F(FixtureTable, ListsTheEntriesInSlotOrder) {
  const auto list = assets.list_assets();
  ASSERT_EQ(list.size(), 3u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].key);
    // Each entry's index in the list must be the slot its key hashes to, with the table's own key
    // and displacements.
    const auto slot =
        brimhale::perfect_hash_slot(list[i].key, table.assets.hash_key, table.assets.displacements, list.size());
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(*slot, i);
  }
  std::vector<std::string_view> keys;
  for (const auto& entry : list) keys.push_back(entry.key);
  std::sort(keys.begin(), keys.end());
  // The sorted order follows byte comparison, so ".css" comes before ".js" only after the shared
  // prefix and "/assets" sorts before "/index.html".
  EXPECT_EQ(keys, (std::vector<std::string_view>{kScriptKey, kStyleKey, kPageKey}));
}

TEST_F(FixtureTable, ThreeEntriesNeedOneDisplacementPairAndThePageMapIsEmpty) {
  EXPECT_EQ(table.assets.displacements.size(), 1u);
  EXPECT_EQ(table.page_script_hashes.hash_key, table.assets.hash_key);
  EXPECT_TRUE(table.page_script_hashes.displacements.empty());
  EXPECT_TRUE(table.page_script_hashes.entries.empty());
  // The page map shares the asset hash key but has no entries, so a lookup in it gives null.
  EXPECT_EQ(table.page_script_hashes.find("/index.html"), nullptr);
}

TEST_F(FixtureTable, EveryPageGetsTheOneScriptHash) {
  const auto expected = brimhale::test::sha256_source(file_bytes(kFixture / kScriptKey.substr(1)));
  ASSERT_EQ(expected.size(), 53u);
  // The one script hash is returned for the start page, for an unknown route and even for the
  // empty key.
  for (auto page : {kPageKey, std::string_view("/bookings"), std::string_view("")}) {
    SCOPED_TRACE(page);
    const auto hashes = assets.script_hashes_for(page);
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].kind, brimhale::CspHash::Kind::Script);
    EXPECT_EQ(hashes[0].text, expected);
  }
}

// A hand-built table: one sound entry, and streams (or stored sizes) that
// must not decode.
class DamagedTable : public testing::Test {
 protected:
  // 10000 'a' bytes plus "tail" gives 10004.
  static constexpr std::size_t kGoodSize = 10004;

  void SetUp() override {
    good = brimhale::test::brotli(brimhale::test::bytes_of(std::string(10000, 'a') + "tail"));
    // The first half of the good stream. trailing is the whole stream with one zero byte after its
    // end.
    truncated.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    trailing = good;
    trailing.push_back(0x00);
    keys = {"/good.txt", "/truncated.txt", "/trailing.txt", "/garbage.txt", "/short.txt", "/long.txt"};
    const std::vector<brimhale::StoredBytes> stored{{good, kGoodSize},     {truncated, kGoodSize},
                                                    {trailing, kGoodSize}, {garbage, kGoodSize},
                                                    {good, kGoodSize - 1}, {good, kGoodSize + 1}};
    // slot_order[slot] is the index into keys of the entry that belongs in that slot, so entries
    // are laid out in slot order.
    const auto layout = brimhale::build_perfect_hash_layout(keys);
    ASSERT_TRUE(layout.has_value());
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
      const auto index = layout->slot_order[slot];
      entries.emplace_back(keys[index], stored[index]);
    }
    displacements = layout->displacements;
    table.assets = {layout->hash_key, displacements, entries};
  }

  std::vector<std::uint8_t> good, truncated, trailing;
  std::vector<std::uint8_t> garbage{0x8f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  std::vector<std::string> keys;  // the entries' keys point into these
  std::vector<std::pair<std::string_view, brimhale::StoredBytes>> entries;
  std::vector<brimhale::Displacement> displacements;
  brimhale::EmbeddedAssetTable table;
};

// The sound entry decodes to all 10004 bytes, and its last four are "tail".
TEST_F(DamagedTable, SoundEntryDecodesToItsStoredSize) {
  const auto body = EmbeddedAssets(table).get_asset("/good.txt");
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), kGoodSize);
  EXPECT_EQ(std::string(body->end() - 4, body->end()), "tail");
}

// A cut-off, over-long or garbage stream answers nothing. So does the good stream when its stored
// size is one short or one over, so the size must match exactly.
TEST_F(DamagedTable, CorruptStreamsAnswerNothing) {
  const EmbeddedAssets assets(table);
  for (auto key : {"/truncated.txt", "/trailing.txt", "/garbage.txt", "/short.txt", "/long.txt"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(assets.get_asset(key).has_value());
  }
}

// A default-constructed map has no entries, and find gives null for any key, including the empty
// one.
TEST(EmptyMap, AnswersNothing) {
  const brimhale::PerfectHashMap<int> map{};
  EXPECT_EQ(map.find(""), nullptr);
  EXPECT_EQ(map.find("/index.html"), nullptr);
}

}  // namespace
