/*
 * Checks common::slug_from, which turns a title into a lowercase ASCII slug joined by hyphens, and
 * checks each non-empty result with common::is_slug. It uses a table of titles, a length cap and
 * malformed UTF-8.
 */
#include "common/slug.hpp"

#include <gtest/gtest.h>

namespace brimhale::testing {
namespace {

struct SlugCase {
  const char* title;
  const char* slug;
};

std::ostream& operator<<(std::ostream& os, const SlugCase& c) {
  return os << c.title;
}

class SlugFromTitle : public ::testing::TestWithParam<SlugCase> {};

TEST_P(SlugFromTitle, FoldsAccentsAndJoinsWordsByHyphens) {
  const auto slug = common::slug_from(GetParam().title);
  EXPECT_EQ(slug, GetParam().slug);
  // An empty slug is the expected result for a title with no letters or digits that fold to ASCII,
  // so it is not checked with is_slug.
  if (!slug.empty()) {
    EXPECT_TRUE(common::is_slug(slug)) << slug;
  }
}

INSTANTIATE_TEST_SUITE_P(Titles, SlugFromTitle,
                         ::testing::Values(SlugCase{"Corporate Board Meetings", "corporate-board-meetings"},
                                           SlugCase{"  Café & Crème Brûlée!  ", "cafe-creme-brulee"},
                                           SlugCase{"Children's Parties", "childrens-parties"},
                                           SlugCase{"Children\u2019s Parties", "childrens-parties"},
                                           SlugCase{"Ærøskøbing Straße", "aeroskobing-strasse"},
                                           SlugCase{"Łódź — Żółw", "lodz-zolw"},
                                           SlugCase{"e\u0301ve\u0301nement", "evenement"},
                                           SlugCase{"100% Fun, 2024 -- edition", "100-fun-2024-edition"},
                                           SlugCase{"Ĳssel Œuvre", "ijssel-oeuvre"}, SlugCase{"会议", ""},
                                           SlugCase{"!!!", ""}));

TEST(SlugFromTitle, IsCutToItsLengthWithoutATrailingHyphen) {
  // Cutting abc-def-ghi at 4 would leave abc-, so the trailing hyphen is dropped; on the last line
  // each ß folds to ss, so ss-ss cut at 3 gives ss- and then ss.
  EXPECT_EQ(common::slug_from("abc def ghi", 4), "abc");
  EXPECT_EQ(common::slug_from("abcdef", 4), "abcd");
  EXPECT_EQ(common::slug_from("ß ß", 3), "ss");
}

TEST(SlugFromTitle, SurvivesBrokenUtf8) {
  // A lone UTF-8 lead byte breaks the word like a non-letter, while a truncated sequence on its
  // own yields an empty slug.
  EXPECT_EQ(common::slug_from(std::string("Gar\xC3") + "den"), "gar-den");
  EXPECT_EQ(common::slug_from(std::string("\xE2\x82")), "");
}

}  // namespace
}  // namespace brimhale::testing
