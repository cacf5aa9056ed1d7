/*
 * Tests the request-field readers: money as integer hundredths within bounds, calendar dates,
 * trimmed text with a character limit, and whole numbers. It also covers turning hundredths back
 * into plain JSON numbers. The amount cases are parameterised, each pairing an input JSON value
 * with the expected hundredths or a refusal.
 */
#include "http/json_fields.hpp"

#include <gtest/gtest.h>

namespace brimhale::http {
namespace {

struct Amount {
  Json value;
  std::optional<std::int64_t> hundredths;  // nullopt: refused
};

// Prints the input value so that each parameterised case is readable in gtest output.
std::ostream& operator<<(std::ostream& os, const Amount& a) {
  return os << a.value.dump();
}

class Amounts : public ::testing::TestWithParam<Amount> {};

TEST_P(Amounts, ReadAsHundredthsWithAtMostTwoDecimals) {
  const Json body{{"price", GetParam().value}};
  // The bounds are 0 to 100000 hundredths, that is 0.00 to 1000.00, so 1000 is accepted and
  // 1000.01 refused.
  auto read = hundredths(body, "price", 0, 1'000'00);
  ASSERT_EQ(static_cast<bool>(read), GetParam().hundredths.has_value()) << read.refusal().message;
  if (read) {
    EXPECT_EQ(*read, *GetParam().hundredths);
  } else {
    // A refusal message names the field in quotes.
    EXPECT_NE(read.refusal().message.find("'price'"), std::string::npos);
  }
}

// Numbers and numeric strings are both read. 0.1 + 0.2 (0.30000000000000004 as a double) reads as
// 30 hundredths, while 1.005 is refused for having three decimals. As text, "12.500" passes
// because its extra digit is zero and " 7.25 " is trimmed, but a bare trailing or leading point,
// an exponent, a sign, an empty string, an over-long number, a bool or an array is refused.
INSTANTIATE_TEST_SUITE_P(Cases, Amounts,
                         ::testing::Values(Amount{12, 1200}, Amount{12.5, 1250}, Amount{12.34, 1234}, Amount{0.07, 7},
                                           Amount{1.005, std::nullopt}, Amount{0.1 + 0.2, 30}, Amount{1000, 1'000'00},
                                           Amount{1000.01, std::nullopt}, Amount{-0.01, std::nullopt},
                                           Amount{1e300, std::nullopt}, Amount{"12", 1200}, Amount{"12.5", 1250},
                                           Amount{"12.50", 1250}, Amount{"12.500", 1250},
                                           Amount{"12.501", std::nullopt}, Amount{" 7.25 ", 725},
                                           Amount{"12.", std::nullopt}, Amount{".5", std::nullopt},
                                           Amount{"1e3", std::nullopt}, Amount{"", std::nullopt},
                                           Amount{"-1", std::nullopt}, Amount{"99999999999999999999", std::nullopt},
                                           Amount{true, std::nullopt}, Amount{Json::array({1}), std::nullopt}));

TEST(CalendarDates, AreRealDaysWrittenYearMonthDay) {
  // 2028 and 2000 are leap years. 1900 and 2100 are not, being centuries not divisible by 400.
  // Year 0001 is valid and 0000 is not.
  for (const char* good : {"2026-08-01", "2026-12-31", "2028-02-29", "2000-02-29", "0001-01-01"}) {
    EXPECT_TRUE(is_calendar_date(good)) << good;
  }
  for (const char* bad :
       {"2026-02-29", "1900-02-29", "2100-02-29", "2026-04-31", "2026-00-10", "2026-13-01", "2026-01-00", "0000-01-01",
        "2026-1-01", "2026/01/01", "26-01-01", "2026-01-01T00:00", "２０２６-01-01", ""}) {
    EXPECT_FALSE(is_calendar_date(bad)) << bad;
  }
}

TEST(Texts, AreTrimmedAndBlankReadsAsAbsent) {
  // "ééééé" is 5 characters but 10 bytes in UTF-8.
  const Json body{{"a", "  Deluxe  "}, {"blank", " \t"}, {"number", 5}, {"long", "ééééé"}};
  EXPECT_EQ(*required_text(body, "a", 10), "Deluxe");
  EXPECT_FALSE(required_text(body, "blank", 10));
  // A blank or missing optional text reads successfully as an empty optional. A required text that
  // is blank is refused.
  EXPECT_FALSE(optional_text(body, "blank", 10)->has_value());
  EXPECT_FALSE(optional_text(body, "missing", 10)->has_value());
  // A non-string value is refused even by the optional reader.
  EXPECT_FALSE(optional_text(body, "number", 10));
  EXPECT_TRUE(required_text(body, "long", 5)) << "length counts characters, not bytes";
  EXPECT_FALSE(required_text(body, "long", 4));
}

TEST(WholeNumbers, RefuseFractionsTextAndValuesOutOfBounds) {
  // 1.0 counts as whole. 1e20 and -1 fall outside the 0 to 10 bounds.
  const Json body{{"one", 1}, {"float_one", 1.0}, {"half", 1.5}, {"text", "1"}, {"big", 1e20}, {"neg", -1}};
  EXPECT_EQ(*whole_number(body, "one", 0, 10), 1);
  EXPECT_EQ(*whole_number(body, "float_one", 0, 10), 1);
  EXPECT_FALSE(whole_number(body, "half", 0, 10));
  EXPECT_FALSE(whole_number(body, "text", 0, 10));
  EXPECT_FALSE(whole_number(body, "big", 0, 10));
  EXPECT_FALSE(whole_number(body, "neg", 0, 10));
  EXPECT_FALSE(whole_number(body, "missing", 0, 10));
}

TEST(Hundredths, GoBackToPlainJsonNumbers) {
  // Whole amounts dump without a fraction (850000 gives 8500). Trailing zeros are dropped (1250
  // gives 12.5).
  EXPECT_EQ(from_hundredths(850000).dump(), "8500");
  EXPECT_EQ(from_hundredths(150055).dump(), "1500.55");
  EXPECT_EQ(from_hundredths(1250).dump(), "12.5");
  EXPECT_EQ(from_hundredths(7).dump(), "0.07");
  EXPECT_EQ(from_hundredths(0).dump(), "0");
}

}  // namespace
}  // namespace brimhale::http
