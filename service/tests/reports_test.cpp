// Occupancy and revenue over a range, on a fixture of stays across its edges.
#include "frontdesk_fixture.hpp"
#include "reports/domain.hpp"

namespace brimhale::testing {
namespace {

// Extends the front-desk fixture with three helpers: one moves a booking's status, one fetches a
// report, and one seeds the stays. It also keeps the ids of the two room types that seed()
// creates, so the assertions can match report rows to them.
class Reports : public FrontDeskTest {
 protected:
  // Sends a status change for a booking as the Larkspur admin and fails the test on any answer but
  // 200. Order matters: the stay at 236 is moved to checked_in before checked_out, so finished
  // stays are reached through a live one.
  void move(const Json& booking, const std::string& status) {
    const auto a = call("PATCH", "/api/v1/admin/bookings/" + booking["id"].get<std::string>() + "/status",
                        {{"status", status}}, larkspur_admin_);
    ASSERT_EQ(a.status, 200) << a.body.dump();
  }
  // Builds /api/v1/admin/reports/<kind>?<query> and returns only the body's "data". A non-200
  // answer is recorded with EXPECT, not ASSERT, so the caller still gets whatever "data" holds.
  Json report(const std::string& kind, const std::string& query, const std::string& token) {
    const auto a = get("/api/v1/admin/reports/" + kind + "?" + query, token);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  }

  // March 2030, 31 nights. "garden": 2 units at 1,000 a night; "suite": 1 unit
  // at 3,000, deactivated after its bookings.
  void seed() {
    // Two units over the 31 nights of March give the 62 available room nights expected below. The
    // suite's one unit gives 31.
    garden_ = make_type(larkspur_admin_, "garden", 2, 1000);
    suite_ = make_type(larkspur_admin_, "suite", 1, 3000);
    // Nights Feb 26, 27, 28, Mar 1 and 2 (2030 has no Feb 29): 5 nights at 1,000 is 5,000. Only
    // Mar 1 and 2 fall in range, so 2/5 gives 2,000.
    book(larkspur_admin_, garden_, "2030-02-26", "2030-03-03", "cash");             // 2 of 5 nights inside, paid
    // Feb 28 to Apr 2 is 33 nights (Feb 28, all 31 of March, Apr 1): 33,000 booked. The 3,300
    // deposit is 10%, so 31/33 of it gives 3,100 collected.
    const auto whole = book(larkspur_admin_, garden_, "2030-02-28", "2030-04-02");  // 31 of 33, 10% paid
    ASSERT_EQ(call("POST", "/api/v1/admin/bookings/" + whole["id"].get<std::string>() + "/record-payment",
                   {{"amount", 3300}, {"type", "deposit"}}, larkspur_admin_)
                  .status,
              201);
    // Nights Mar 30 and 31 are inside and Apr 1 to 3 are outside. A checked-in stay still counts.
    move(book(larkspur_admin_, garden_, "2030-03-30", "2030-04-04", "cash"), "checked_in");  // 2 of 5 inside
    move(book(larkspur_admin_, garden_, "2030-03-10", "2030-03-12", "cash"), "cancelled");   // not counted
    // Booked with no payment method, unlike its neighbours, so nothing is collected on it.
    book(larkspur_admin_, garden_, "2030-03-15", "2030-03-16");                              // unpaid: not counted
    book(larkspur_admin_, garden_, "2030-04-10", "2030-04-12", "cash");                      // outside the range
    // Two nights (Mar 20, 21) at 1,000. Checked out is a finished stay, which still counts its
    // nights and money.
    const auto out = book(larkspur_admin_, garden_, "2030-03-20", "2030-03-22", "cash");
    move(out, "checked_in");
    move(out, "checked_out");
    // Two suite nights at 3,000 is 6,000, all inside.
    book(larkspur_admin_, suite_, "2030-03-05", "2030-03-07", "cash");
    book(larkspur_admin_, suite_, "2030-03-28", "2030-04-01", "cash");  // leaves the day after: all 4 inside
    // Deactivated only after its bookings exist. The reports below still give it a row.
    ASSERT_EQ(call("PATCH", "/api/v1/admin/room-types/" + suite_, {{"isActive", false}}, larkspur_admin_).status, 200);
    // Another property's bookings never count here.
    const auto elsewhere = make_type(willowmere_admin_, "lodge", 1, 500);
    // March 1 to 31 is 30 nights at 500, the 500 * 30 checked through the superadmin's view of
    // Willowmere.
    book(willowmere_admin_, elsewhere, "2030-03-01", "2030-03-31", "cash");
  }

  std::string garden_, suite_;
};

// Garden: 37 of 62 room nights is 59.68%, shown as 59.7. Suite: 6 of 31 is 19.35%, shown as 19.4.
TEST_F(Reports, CountTheNightsInsideTheRangeOfLiveAndFinishedStays) {
  seed();
  const auto rows = report("occupancy", "from=2030-03-01&to=2030-03-31", larkspur_admin_);
  ASSERT_EQ(rows.size(), 2u) << "one row per type, inactive ones too, in their order";
  EXPECT_EQ(rows[0], (Json{{"roomTypeId", garden_},
                           {"roomTypeName", "Garden Room"},
                           {"bookedRoomNights", 2 + 31 + 2 + 2},
                           {"availableRoomNights", 62},
                           {"occupancyPct", 59.7}}));
  EXPECT_EQ(rows[1]["roomTypeId"], suite_);
  EXPECT_EQ(rows[1]["bookedRoomNights"], 2 + 4);
  EXPECT_EQ(rows[1]["availableRoomNights"], 31);
  EXPECT_EQ(rows[1]["occupancyPct"], 19.4);

  // A range with from equal to to covers that single night. Both garden units are booked on Mar 1
  // (by the stays at 226 and 227), so 2 of 2 gives 100.
  const auto one_day = report("occupancy", "from=2030-03-01&to=2030-03-01", larkspur_admin_);
  EXPECT_EQ(one_day[0]["bookedRoomNights"], 2);
  EXPECT_EQ(one_day[0]["occupancyPct"], 100);
}

// Outstanding is booked minus collected per type: 37,000 - 9,100 = 27,900 for garden, and 0 for
// the fully paid suite.
TEST_F(Reports, AttributeMoneyByTheShareOfNightsInside) {
  seed();
  const auto rows = report("revenue", "from=2030-03-01&to=2030-03-31", larkspur_admin_);
  ASSERT_EQ(rows.size(), 2u);
  // 2/5 of 5,000, 31/33 of 33,000, 2/5 of 5,000 and all of 2,000; collected
  // likewise of what each paid.
  EXPECT_EQ(rows[0], (Json{{"roomTypeId", garden_},
                           {"roomTypeName", "Garden Room"},
                           {"bookedRevenue", 2000 + 31000 + 2000 + 2000},
                           {"collectedRevenue", 2000 + 3100 + 2000 + 2000},
                           {"outstandingRevenue", 37000 - 9100}}));
  EXPECT_EQ(rows[1]["bookedRevenue"], 6000 + 12000);
  EXPECT_EQ(rows[1]["collectedRevenue"], 6000 + 12000);
  EXPECT_EQ(rows[1]["outstandingRevenue"], 0);

  // Only the superadmin token is used with propertyId here, to read another property's figures.
  const auto superadmin = access_token(kAdminEmail, kAdminPassword);
  const auto other =
      report("revenue", std::string("from=2030-03-01&to=2030-03-31&propertyId=") + kWillowmere, superadmin);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0]["bookedRevenue"], 500 * 30);
}

// Each refused query must answer 400 with the given fragment in its message. 2030-02-30 is not a
// real date. Jan 1 2030 to Jan 2 2031 is refused, while the whole of 2030 passes. Staff get 403 on
// the same valid range.
TEST_F(Reports, RefuseRangesTheyCannotAnswer) {
  for (const auto* kind : {"occupancy", "revenue"}) {
    for (const auto& [query, says] :
         std::vector<std::pair<std::string, std::string>>{{"to=2030-03-31", "'from' is required"},
                                                          {"from=2030-03-01", "'to' is required"},
                                                          {"from=2030-02-30&to=2030-03-31", "YYYY-MM-DD"},
                                                          {"from=2030-03-31&to=2030-03-01", "must not be before"},
                                                          {"from=2030-01-01&to=2031-01-02", "at most 366 days"}}) {
      const auto a = get(std::string("/api/v1/admin/reports/") + kind + "?" + query, larkspur_admin_);
      EXPECT_EQ(a.status, 400) << kind << " " << query;
      EXPECT_NE(message(a).find(says), std::string::npos) << message(a);
    }
    EXPECT_EQ(
        get(std::string("/api/v1/admin/reports/") + kind + "?from=2030-01-01&to=2030-12-31", larkspur_admin_).status,
        200);
    EXPECT_EQ(
        get(std::string("/api/v1/admin/reports/") + kind + "?from=2030-01-01&to=2030-01-31", larkspur_staff_).status,
        403);
  }
}

// pro_rata(amount, inside, nights) shares amount by inside/nights, rounding exact halves upward.
// For example 1*1/2 gives 1 and 3*1/2 gives 2, while 100/3 gives 33 and 200/3 gives 67. An inside
// of 0, or an amount of 0, gives 0.
TEST(ProRata, HalfAHundredthRoundsUp) {
  struct Case {
    std::int64_t amount, inside, nights, share;
  };
  for (const auto& c : {Case{100, 1, 3, 33}, Case{200, 1, 3, 67}, Case{1, 1, 2, 1}, Case{3, 1, 2, 2},
                        Case{5000, 2, 5, 2000}, Case{999, 3, 3, 999}, Case{999, 0, 3, 0}, Case{0, 2, 3, 0}}) {
    EXPECT_EQ(reports::pro_rata(c.amount, c.inside, c.nights), c.share)
        << c.amount << " " << c.inside << "/" << c.nights;
  }
}

}  // namespace
}  // namespace brimhale::testing
