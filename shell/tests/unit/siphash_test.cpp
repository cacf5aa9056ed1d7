/*
 * Checks siphash64 and siphash128 against published reference values for the 2-4 and 1-3 round
 * counts, using the conventional key and a counting message. It then ties siphash13_128 to
 * siphash128 with 1 and 3 rounds, a first key word of zero, and the given hash key as the second
 * word.
 */
#include "assets/siphash.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// The published vectors use the key 00 01 .. 0f and the message 00 01 .. (len-1).
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
// Reading bytes 00..0f as two little-endian words puts byte 00 in the lowest position of kK0,
// which gives these constants.
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

std::vector<std::uint8_t> counting_message(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  // iota with a uint8_t start would wrap after 255, but the longest message here is 63 bytes.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

struct Vector64 {
  // c and d are the SipHash-c-d round counts, passed straight through as the last two arguments.
  int c, d;
  std::size_t length;
  std::uint64_t expected;
};

class SipHash64Vectors : public testing::TestWithParam<Vector64> {};

TEST_P(SipHash64Vectors, MatchesPublishedValue) {
  const auto& v = GetParam();
  EXPECT_EQ(brimhale::siphash64(counting_message(v.length), kK0, kK1, v.c, v.d), v.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reference, SipHash64Vectors,
    testing::Values(Vector64{2, 4, 0, 0x726fdb47dd0e0e31ULL}, Vector64{2, 4, 1, 0x74f839c593dc67fdULL},
                    Vector64{2, 4, 7, 0xab0200f58b01d137ULL}, Vector64{2, 4, 8, 0x93f5f5799a932462ULL},
                    Vector64{2, 4, 15, 0xa129ca6149be45e5ULL}, Vector64{2, 4, 63, 0x958a324ceb064572ULL},
                    Vector64{1, 3, 0, 0xabac0158050fc4dcULL}, Vector64{1, 3, 1, 0xc9f49bf37d57ca93ULL},
                    Vector64{1, 3, 8, 0x369095118d299a8eULL}, Vector64{1, 3, 15, 0xd320d86d2a519956ULL}));

struct Vector128 {
  int c, d;
  brimhale::Hash128 expected;
};

class SipHash128Vectors : public testing::TestWithParam<Vector128> {};

TEST_P(SipHash128Vectors, EmptyMessageMatchesPublishedValue) {
  const auto& v = GetParam();
  const auto h = brimhale::siphash128({}, kK0, kK1, v.c, v.d);
  // The two 64-bit halves are compared separately, so a failure shows which half differs.
  EXPECT_EQ(h.low, v.expected.low);
  EXPECT_EQ(h.high, v.expected.high);
}

INSTANTIATE_TEST_SUITE_P(Reference, SipHash128Vectors,
                         testing::Values(Vector128{2, 4, {0xe6a825ba047f81a3ULL, 0x930255c71472f66dULL}},
                                         Vector128{1, 3, {0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL}}));

TEST(SipHashLookup, IsTheOneThreeWideFormKeyedWithZeroAndTheHashKey) {
  const std::string_view text = "/index.html";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto direct = brimhale::siphash128({bytes, text.size()}, 0, 0x1234, 1, 3);
  const auto lookup = brimhale::siphash13_128(text, 0x1234);
  EXPECT_EQ(lookup.low, direct.low);
  EXPECT_EQ(lookup.high, direct.high);
  // A hash key one higher must change the low word, which shows that the key really reaches the
  // hash.
  EXPECT_NE(brimhale::siphash13_128(text, 0x1235).low, lookup.low);
}

}  // namespace
