#include "assets/brotli_decode.hpp"
#include "assets/embedded_asset_table.hpp"
#include "scheme/asset_response.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace {

using brimhale::test::bytes_of;

// The block handed to the webview holds exactly the decoded file; an empty
// file is still an answer (malloc(0) may give no block at all).
struct DecodeCase {
  std::string name;
  std::string plain;
};

class DecodedBlock : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedBlock, HoldsExactlyTheFile) {
  const auto plain = bytes_of(GetParam().plain);
  const auto decoded = brimhale::brotli_decompress(brimhale::test::brotli(plain), plain.size());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, plain);
  EXPECT_NE(decoded->data(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, DecodedBlock,
                         testing::Values(DecodeCase{"empty", ""}, DecodeCase{"short", "<!doctype html>"},
                                         DecodeCase{"long", std::string(300000, 'x') + "end"}),
                         [](const auto& info) { return info.param.name; });

// A source without a block of its own serves a copy of its plain bytes.
class PlainSource final : public brimhale::AssetSource {
 public:
  void prepare() override {}
  std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const override {
    if (key != "/index.html") return std::nullopt;
    return bytes_of("start page");
  }
  std::vector<brimhale::StoredAsset> list_assets() const override { return {}; }
  std::vector<brimhale::CspHash> script_hashes_for(std::string_view) const override { return {}; }
};

TEST(ServedBlock, ReleasedBlockIsTheDecodedBytesAndFreedByFree) {
  PlainSource assets;
  auto answer = brimhale::respond_to_asset_path(assets, "/bookings");
  ASSERT_TRUE(answer.has_value());
  const std::size_t size = answer->body.size();
  std::uint8_t* block = answer->body.release();
  EXPECT_TRUE(answer->body.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), "start page");
  std::free(block);
}

}  // namespace
