/*
 * Checks how the updater parses and orders versions. Every pair drawn from an ascending list must
 * compare correctly both ways. Numeric and alphanumeric pre-release identifiers must follow
 * precedence rules, and malformed strings must be refused. A parameterised table fixes when a
 * release is offered, given the running version and the downgrade switch. The helper v turns a
 * parse failure into an exception that carries the literal and the reason.
 */
#include <gtest/gtest.h>

#include "updater/version.hpp"

namespace {

using brimhale::updater::parse_version;
using brimhale::updater::Version;

Version v(const char* text) {
  auto parsed = parse_version(text);
  if (!parsed) throw std::runtime_error(std::string(text) + ": " + parsed.error());
  return parsed.take();
}

TEST(VersionOrder, FollowsSemanticVersionPrecedence) {
  // Each is lower than the next.
  const char* ascending[] = {
      "0.1.0",      "0.1.1",        "0.1.2",         "0.2.0",      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",       "1.0.0+build.1", "1.0.0+build.2",
      "2.0.0",      "2.1.0",        "2.1.1",         "10.0.0"};
  // All pairs i<j are checked, not just neighbours, so the order must hold across the whole list:
  // 18 entries give 153 pairs, each tested with both < and >. The list also expects build metadata
  // to sort after the bare version and to sort among itself.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    for (std::size_t j = i + 1; j < std::size(ascending); ++j) {
      EXPECT_LT(v(ascending[i]), v(ascending[j])) << ascending[i] << " < " << ascending[j];
      EXPECT_GT(v(ascending[j]), v(ascending[i])) << ascending[j] << " > " << ascending[i];
    }
  }
}

TEST(VersionOrder, NumericIdentifiersCompareAsNumbers) {
  EXPECT_LT(v("1.0.0-9"), v("1.0.0-10"));
  // Twenty nines exceed the 64-bit range, so numeric pre-release identifiers must compare
  // correctly past that size, while a major number of the same size is refused in the parsing test
  // below.
  EXPECT_LT(v("1.0.0-99999999999999999999"), v("1.0.0-100000000000000000000"));
  EXPECT_LT(v("1.0.0-999"), v("1.0.0-a"));  // numeric below alphanumeric
  EXPECT_LT(v("1.0.0-a.b"), v("1.0.0-a.b.c"));
  EXPECT_LT(v("1.0.0-Z"), v("1.0.0-a"));  // ASCII order
}

TEST(VersionParsing, LeadingVsAreIgnored) {
  EXPECT_EQ(v("v0.1.2"), v("0.1.2"));
  // Any number of leading lowercase v's is dropped, and to_string prints the version without them;
  // uppercase V is refused below.
  EXPECT_EQ(v("vv0.1.2"), v("0.1.2"));
  EXPECT_EQ(to_string(v("v1.2.3-rc.1+exp.sha.5114f85")), "1.2.3-rc.1+exp.sha.5114f85");
}

// Refused inputs include leading zeros in numeric parts, empty identifiers, trailing separators,
// surrounding spaces, underscores, missing or extra core parts, and a core number too large to
// hold.
TEST(VersionParsing, RefusesWhatIsNoVersion) {
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+",
        "1.2.3+a_b", "a.b.c", "1.2.x", " 1.2.3", "1.2.3 ", "V1.2.3", "99999999999999999999.0.0", "1.-2.3"}) {
    EXPECT_FALSE(parse_version(bad).ok()) << '"' << bad << '"';
  }
  EXPECT_TRUE(parse_version("1.2.3-0a").ok());   // alphanumeric may start with 0
  EXPECT_TRUE(parse_version("1.2.3+001").ok());  // build metadata may
}

// One table row: both versions as text, the downgrade switch, and the answer is_offered must give.
struct OfferCase {
  const char* running;
  const char* offered;
  bool allow_downgrades;
  bool offered_expected;
};

// gtest uses this to name a failing parameter, e.g. "0.1.1 -> 0.1.0 with downgrades".
void PrintTo(const OfferCase& c, std::ostream* os) {
  *os << c.running << " -> " << c.offered << (c.allow_downgrades ? " with downgrades" : "");
}

class Offers : public testing::TestWithParam<OfferCase> {};

TEST_P(Offers, StrictlyNewerOrAnyOtherWithDowngrades) {
  const auto& c = GetParam();
  EXPECT_EQ(brimhale::updater::is_offered(v(c.running), v(c.offered), c.allow_downgrades), c.offered_expected)
      << c.running << " -> " << c.offered;
}

// The same version is not offered even with downgrades allowed. 0.1.1-rc.1 ranks below 0.1.1 and
// is refused. 0.1.1+2 is offered because build metadata ranks above the bare version, as in the
// ordering test.
INSTANTIATE_TEST_SUITE_P(
    Table, Offers,
    testing::Values(OfferCase{"0.1.1", "0.1.1", false, false}, OfferCase{"0.1.1", "v0.1.2", false, true},
                    OfferCase{"0.1.1", "0.1.0", false, false}, OfferCase{"0.1.1", "0.1.0", true, true},
                    OfferCase{"0.1.1", "0.1.1", true, false}, OfferCase{"0.1.1", "0.1.2-rc.1", false, true},
                    OfferCase{"0.1.1", "0.1.1-rc.1", false, false}, OfferCase{"0.1.1", "0.1.1+2", false, true},
                    OfferCase{"0.1.1", "0.2.0", true, true}));

}  // namespace
