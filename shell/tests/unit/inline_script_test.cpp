// A table built from pages with a script written inside them.
#include "assets/embedded_asset_table.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kFixture = BRIMHALE_INLINE_FIXTURE_DIST;

TEST(InlineScripts, APageGetsItsOwnHashBeforeTheGlobalOnes) {
  const auto table = brimhale::embedded_asset_table();
  ASSERT_EQ(table.page_script_hashes.entries.size(), 1u);
  const brimhale::EmbeddedAssets assets(table);

  const auto global = brimhale::test::sha256_source(brimhale::test::file_bytes(kFixture / "main.js"));
  const auto inline_ = brimhale::test::sha256_source(brimhale::test::bytes_of("window.started = Date.now();"));

  const auto index = assets.script_hashes_for("/index.html");
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].text, inline_);
  EXPECT_EQ(index[1].text, global);

  const auto plain = assets.script_hashes_for("/plain.html");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, global);
}

}  // namespace
