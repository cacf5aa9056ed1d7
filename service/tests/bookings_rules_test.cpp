/*
 * These are unit tests for the booking rules, with no service running. They check the status
 * transition table, the booking code generator (including an injected draw function), day numbers
 * and the nights of a stay, the nightly subtotal under overlapping rate plans, and money rounding.
 * Amounts are integers in hundredths of a shilling, and percentages are in hundredths of a
 * percent.
 */
#include <gtest/gtest.h>

#include <set>

#include "bookings/code.hpp"
#include "bookings/status.hpp"
#include "bookings/stay.hpp"
#include "common/calendar_days.hpp"
#include "common/money_rounding.hpp"

namespace brimhale::bookings {
namespace {

using common::date_of;
using common::day_number;
using common::nights;
using common::percentage_of;
using common::whole_units_up;

TEST(StatusMachine, EveryMoveOfTheTable) {
  // Rows: from; the set: where it may go. Everything else is refused.
  const std::map<std::string, std::set<std::string>> allowed = {
      {"pending_payment", {"confirmed", "cancelled"}},
      {"confirmed", {"checked_in", "cancelled", "no_show"}},
      {"checked_in", {"checked_out"}},
      {"checked_out", {}},
      {"cancelled", {}},
      {"no_show", {}},
      {"expired", {}},
  };
  // The table is checked against every pair of the seven statuses plus one unknown name, so both
  // unknown sources and unknown targets must be refused.
  std::vector<std::string> everything(all_statuses().begin(), all_statuses().end());
  everything.push_back("unknown");
  for (const auto& from : everything) {
    for (const auto& to : everything) {
      const auto it = allowed.find(from);
      const bool expected = it != allowed.end() && it->second.contains(to);
      EXPECT_EQ(may_move(from, to), expected) << from << " -> " << to;
    }
  }
}

TEST(StatusMachine, NextStatusesInTheirOrder) {
  // next_statuses returns the allowed targets in the table's order, and nothing for an unknown
  // status.
  EXPECT_EQ(next_statuses("confirmed"), (std::vector<std::string_view>{"checked_in", "cancelled", "no_show"}));
  EXPECT_TRUE(next_statuses("nonsense").empty());
  EXPECT_EQ(all_statuses().size(), 7u);
}

TEST(StatusMachine, RefusalNamesBothStatuses) {
  // The refusal message quotes both statuses, which bookings_test also checks through the API.
  const auto text = move_refusal("checked_out", "confirmed");
  EXPECT_NE(text.find("\"checked_out\""), std::string::npos);
  EXPECT_NE(text.find("\"confirmed\""), std::string::npos);
}

TEST(BookingCode, UsesOnlyUnambiguousCharacters) {
  for (char c : std::string("01OIL")) EXPECT_EQ(kCodeAlphabet.find(c), std::string_view::npos) << c;
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const auto code = new_booking_code();
    ASSERT_EQ(code.size(), kCodeLength);
    for (char c : code) ASSERT_NE(kCodeAlphabet.find(c), std::string_view::npos) << code;
    seen.insert(code);
  }
  // All 2000 drawn codes are different.
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(BookingCode, DrawsEachCharacterFromTheWholeAlphabet) {
  std::uint32_t next = 0;
  // The injected draw returns 0, 1, 2 and so on, modulo the bound. Getting the alphabet's first
  // eight characters shows each position takes one draw over the whole alphabet, in order.
  const auto code = new_booking_code([&](std::uint32_t bound) { return next++ % bound; });
  EXPECT_EQ(code, "ABCDEFGH");
  std::uint32_t last = 0;
  // Always drawing bound - 1 yields the alphabet's last character, '9', eight times.
  EXPECT_EQ(new_booking_code([&](std::uint32_t bound) { return last = bound - 1; }), "99999999");
}

TEST(BookingCode, TypedCodesAreCanonical) {
  // Surrounding spaces are trimmed and letters are upper-cased.
  EXPECT_EQ(canonical_code("  abcd2345 "), "ABCD2345");
}

TEST(Dates, RoundTripAndRefusal) {
  for (const char* d : {"1970-01-01", "2024-02-29", "2025-12-31", "2100-03-01"}) EXPECT_EQ(date_of(*day_number(d)), d);
  // Day 0 is 1970-01-01.
  EXPECT_EQ(*day_number("1970-01-02"), 1);
  // Refused: a 29 February in a non-leap year, month 13, an unpadded month, no separators, 31
  // April, and an empty string.
  for (const char* d : {"2025-02-29", "2025-13-01", "2025-1-01", "20250101", "2025-04-31", ""}) {
    EXPECT_FALSE(day_number(d)) << d;
  }
}

TEST(Nights, AreEachDateFromCheckInToTheDayBeforeCheckOut) {
  // A stay from 28 Feb to 1 Mar 2024 has two nights because 2024 is a leap year. Check-out on or
  // before check-in gives no nights.
  EXPECT_EQ(nights("2024-02-28", "2024-03-01"), (std::vector<std::string>{"2024-02-28", "2024-02-29"}));
  EXPECT_TRUE(nights("2025-05-02", "2025-05-02").empty());
  EXPECT_TRUE(nights("2025-05-03", "2025-05-02").empty());
}

struct PriceCase {
  const char* name;
  std::vector<PlanSpan> plans;
  const char* check_in;
  const char* check_out;
  std::int64_t subtotal;
};

TEST(Subtotal, PricesEachNightByThePlanCoveringIt) {
  // Amounts are in hundredths, so 10'000'00 is 10,000.00.
  constexpr std::int64_t kBase = 10'000'00;  // 10,000.00 a night
  // Each PlanSpan holds valid-from, valid-to (inclusive), nightly price, active flag, and an empty
  // optional.
  const PlanSpan august{"2025-08-01", "2025-08-31", 8'000'50, true, std::nullopt};
  const PlanSpan off{"2025-08-01", "2025-08-31", 1'00, false, std::nullopt};
  const PlanSpan promo{"2025-08-10", "2025-08-12", 5'000'00, true, std::nullopt};
  const PriceCase cases[] = {
      {"no plans: base price", {}, "2025-08-01", "2025-08-03", 2 * kBase},
      {"inside a plan", {august}, "2025-08-05", "2025-08-08", 3 * 8'000'50},
      {"enters a plan: first night on its first day", {august}, "2025-07-30", "2025-08-02", 2 * kBase + 8'000'50},
      {"leaves a plan: its last day still counts", {august}, "2025-08-30", "2025-09-02", 2 * 8'000'50 + kBase},
      {"check-out on a plan's first day is not a night of it", {august}, "2025-07-29", "2025-08-01", 3 * kBase},
      {"inactive plan is ignored", {off}, "2025-08-05", "2025-08-06", kBase},
      {"newest of overlapping plans wins",
       {august, promo},
       "2025-08-09",
       "2025-08-14",
       8'000'50 + 3 * 5'000'00 + 8'000'50},
      {"no nights", {august}, "2025-08-05", "2025-08-05", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stay_subtotal(c.plans, kBase, c.check_in, c.check_out), c.subtotal) << c.name;
  }
}

TEST(Money, PercentagesRoundHalfAHundredthUp) {
  EXPECT_EQ(percentage_of(10'000'00, 30'00), 3'000'00);  // 30 % of 10,000.00
  // Percentages are given in hundredths of a percent, so 50'00 is 50 %. 333 × 50 % = 166.5
  // hundredths, which rounds half up to 167.
  EXPECT_EQ(percentage_of(333, 50'00), 167);             // 1.665 -> 1.67
  EXPECT_EQ(percentage_of(333, 33'33), 111);             // 1.1099 -> 1.11
  EXPECT_EQ(percentage_of(12345, 0), 0);
  EXPECT_EQ(percentage_of(12345, 100'00), 12345);
}

TEST(Money, PromptAmountsAreWholeShillingsRoundedUp) {
  // The value is in hundredths, and any part of a shilling rounds up: 150001 is 1500.01, which
  // becomes 1501, and 99 becomes 1.
  EXPECT_EQ(whole_units_up(150000), 1500);
  EXPECT_EQ(whole_units_up(150001), 1501);
  EXPECT_EQ(whole_units_up(99), 1);
  EXPECT_EQ(whole_units_up(0), 0);
}

TEST(Money, AmountByType) {
  struct Case {
    const char* type;
    std::int64_t subtotal, deposit, paid;
    std::optional<std::int64_t> amount;
  };
  const Case cases[] = {
      {"deposit", 10000, 3000, 0, 3000},    {"deposit", 10000, 3000, 1000, 2000},  {"deposit", 10000, 3000, 5000, 0},
      {"balance", 10000, 3000, 3000, 7000}, {"full", 10000, 3000, 0, 10000},       {"full", 10000, 3000, 4000, 6000},
      {"balance", 10000, 3000, 12000, 0},   {"tip", 10000, 3000, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(amount_for(c.type, c.subtotal, c.deposit, c.paid), c.amount) << c.type << " paid " << c.paid;
  }
}

}  // namespace
}  // namespace brimhale::bookings
