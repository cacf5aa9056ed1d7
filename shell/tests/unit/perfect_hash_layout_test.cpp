/*
 * Checks that build_perfect_hash_layout gives a hash key, a displacement table and a slot
 * permutation which, fed to PerfectHashMap, find every key at the slot that holds it and return
 * null for an unknown key. Keys are generated asset paths. The layout must come out the same on
 * every build, refuse duplicate keys, and accept an empty key list.
 */
#include "assets/perfect_hash_layout.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

std::vector<std::string> numbered_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/file-" + std::to_string(i) + ".js");
  return keys;
}

class LayoutSizes : public testing::TestWithParam<std::size_t> {};

TEST_P(LayoutSizes, EveryKeyFindsItselfInItsOwnSlot) {
  const auto keys = numbered_keys(GetParam());
  const auto layout = brimhale::build_perfect_hash_layout(keys);
  ASSERT_TRUE(layout.has_value());
  // There is one displacement per started group of five keys: 17 keys give (17+4)/5 = 4, and 1 key
  // gives 1.
  EXPECT_EQ(layout->displacements.size(), (keys.size() + 4) / 5);
  ASSERT_EQ(layout->slot_order.size(), keys.size());
  // Building a set drops repeats, so an equal size means slot_order is a permutation that places
  // no key twice.
  EXPECT_EQ(std::set<std::size_t>(layout->slot_order.begin(), layout->slot_order.end()).size(), keys.size());

  std::vector<std::pair<std::string_view, std::size_t>> entries;
  // Slot s holds the key that slot_order[s] names, paired with s itself, so a found value is the
  // index into entries whose key the test compares.
  for (std::size_t slot = 0; slot < keys.size(); ++slot) entries.emplace_back(keys[layout->slot_order[slot]], slot);
  const brimhale::PerfectHashMap<std::size_t> map{layout->hash_key, layout->displacements, entries};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto* found = map.find(keys[i]);
    ASSERT_NE(found, nullptr) << keys[i];
    EXPECT_EQ(entries[*found].first, keys[i]);
  }
  EXPECT_EQ(map.find("/assets/not-there.js"), nullptr);
}

// Counts 5 and 6 sit on either side of a displacement-group boundary.
INSTANTIATE_TEST_SUITE_P(Counts, LayoutSizes, testing::Values(1u, 2u, 3u, 5u, 6u, 17u, 200u));

// Two builds from the same keys must match field for field, so nothing random may feed into the
// layout.
TEST(Layout, IsTheSameOnEveryBuild) {
  const auto keys = numbered_keys(3);
  const auto a = brimhale::build_perfect_hash_layout(keys);
  const auto b = brimhale::build_perfect_hash_layout(keys);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->hash_key, b->hash_key);
  EXPECT_EQ(a->displacements, b->displacements);
  EXPECT_EQ(a->slot_order, b->slot_order);
}

TEST(Layout, RefusesDuplicateKeys) {
  const std::vector<std::string> keys{"/a", "/b", "/a"};
  EXPECT_FALSE(brimhale::build_perfect_hash_layout(keys).has_value());
}

TEST(Layout, NoKeysGiveAMapWithoutPairs) {
  const auto layout = brimhale::build_perfect_hash_layout({});
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(layout->displacements.empty());
  EXPECT_TRUE(layout->slot_order.empty());
}

}  // namespace
