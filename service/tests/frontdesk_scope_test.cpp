// No booking, payment, refund or unmatched payment of one property can be
// read or changed through its id by the other property's staff.
#include "frontdesk_fixture.hpp"

namespace brimhale::testing {
namespace {

// One call Willowmere's admin makes at a Larkspur record, with the status it must get.
struct Foreign {
  const char* method;
  const char* path;  // "{booking}", "{payment}", "{refund}", "{unmatched}", "{room}" stand for Larkspur's ids
  Json body;
  int status;  // what Willowmere's admin gets
};

// Names each parameter in gtest output by method and path.
std::ostream& operator<<(std::ostream& os, const Foreign& f) {
  return os << f.method << " " << f.path;
}

class ForeignFrontDesk : public FrontDeskTest, public ::testing::WithParamInterface<Foreign> {
 protected:
  // Builds in Larkspur one record of each kind the cases address, then a booking in Willowmere. It
  // takes the snapshot last, so any change a case makes to Larkspur shows against it.
  void SetUp() override {
    FrontDeskTest::SetUp();
    const auto type = make_type(larkspur_admin_, "garden", 3, 5000);
    room_ = create_room(larkspur_admin_, type, "101");
    // Paid in cash, so the booking has a payment for the next lines to find and partly refund.
    booking_ = book(larkspur_admin_, type, "2030-01-10", "2030-01-12", "cash")["id"];
    payment_ = get("/api/v1/admin/payments?bookingId=" + booking_, larkspur_admin_).body["data"][0]["id"];
    // A refund of 10 of that payment gives the refund id.
    refund_ = call("POST", "/api/v1/admin/payments/" + payment_ + "/refund", {{"amount", 10}, {"reason", "x"}},
                   larkspur_admin_)
                  .body["data"]["id"];
    // A prompt's money of another amount becomes Larkspur's own unmatched payment.
    const auto code = booking(larkspur_admin_, booking_)["bookingCode"];
    // A second, unpaid booking, whose STK prompt is paid below.
    const auto other = book(larkspur_admin_, type, "2030-02-10", "2030-02-12");
    post("/api/v1/payments/mpesa/stkpush",
         {{"bookingCode", other["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", "full"}});
    // Settles that prompt with an amount of 1; the receipt is unique within this fixture.
    callback("stk", stk_success(checkout_of(other["id"]), 1, "RCPSCOPE01"));
    // Taken as the first entry of the unmatched list; the test asserts it is not empty before any
    // case runs.
    unmatched_ = get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"][0]["id"];
    // Its status is kept and asserted in the test body, so a refused claim fails every case at its
    // first assertion.
    manual_ = post("/api/v1/payments/manual", {{"bookingCode", other["bookingCode"]},
                                               {"phoneNumber", "0712345678"},
                                               {"mpesaReceiptNumber", "MANUAL0001"},
                                               {"amount", 10}})
                  .status;
    // Willowmere's own booking, put into any bookingId of a case body, so that part of the request
    // is valid for the caller.
    willowmere_booking_ =
        book(willowmere_admin_, make_type(willowmere_admin_, "villa", 1, 100), "2030-01-10", "2030-01-11")["id"];
    // Taken after all set-up, so equality later means only the foreign call could have changed
    // something.
    before_ = snapshot();
  }
  // Replaces the first occurrence of each brace key with the matching Larkspur id; a path without
  // a key comes back unchanged. For example, "/api/v1/admin/refunds/{refund}/status" gets refund_
  // in place of {refund}.
  std::string fill(std::string path) const {
    for (const auto& [key, value] : {std::pair{"{booking}", booking_},
                                     {"{payment}", payment_},
                                     {"{refund}", refund_},
                                     {"{unmatched}", unmatched_},
                                     {"{room}", room_}}) {
      if (const auto at = path.find(key); at != std::string::npos) path.replace(at, std::string(key).size(), value);
    }
    return path;
  }
  // Larkspur's booking, payment and unmatched lists, read by Larkspur's admin, as one JSON array
  // of three response bodies.
  Json snapshot() {
    return {get("/api/v1/admin/bookings", larkspur_admin_).body, get("/api/v1/admin/payments", larkspur_admin_).body,
            get("/api/v1/admin/payments/unmatched", larkspur_admin_).body};
  }
  std::string booking_, payment_, refund_, unmatched_, room_, willowmere_booking_;
  // Status of the manual payment claim made in SetUp; 0 until SetUp sets it.
  int manual_ = 0;
  Json before_;
};

TEST_P(ForeignFrontDesk, IsInvisibleAndUnchanged) {
  ASSERT_EQ(manual_, 201);
  ASSERT_FALSE(unmatched_.empty());
  const auto& f = GetParam();
  auto body = f.body;
  // A case body's bookingId becomes Willowmere's booking and its roomId Larkspur's room, whatever
  // value the case listed.
  if (body.is_object() && body.contains("bookingId")) body["bookingId"] = willowmere_booking_;
  if (body.is_object() && body.contains("roomId")) body["roomId"] = room_;
  const auto a = call(f.method, fill(f.path), body, willowmere_admin_);
  EXPECT_EQ(a.status, f.status) << a.body.dump();
  // A refusal must also say success false in the body, not only in the status.
  EXPECT_EQ(a.body["success"], false);
  // Refused calls must leave Larkspur's lists exactly as SetUp left them, even for a refund,
  // status change or assign that would write if allowed.
  EXPECT_EQ(snapshot(), before_);
  const auto path = fill(f.path);
  // The same call naming Larkspur outright, joined with '?' or '&' as the path already has a query
  // or not; for example "/payments?bookingId=X" becomes "/payments?bookingId=X&propertyId=…".
  // Naming a property the admin is not part of must give 403, not 404.
  const auto named =
      call(f.method, path + (path.find('?') == std::string::npos ? "?" : "&") + "propertyId=" + kLarkspur, body,
           willowmere_admin_);
  EXPECT_EQ(named.status, 403) << named.body.dump();
}

// Test names follow list position (case0, case1, …), so reordering the list renames the cases.
INSTANTIATE_TEST_SUITE_P(
    Calls, ForeignFrontDesk,
    ::testing::Values(
        Foreign{"GET", "/api/v1/admin/bookings/{booking}", nullptr, 404},
        Foreign{"PATCH", "/api/v1/admin/bookings/{booking}/status", {{"status", "checked_in"}}, 404},
        Foreign{"POST", "/api/v1/admin/bookings/{booking}/assign-room", {{"roomId", ""}}, 404},
        Foreign{"POST", "/api/v1/admin/bookings/{booking}/record-payment", {{"amount", 1}, {"type", "balance"}}, 404},
        Foreign{"GET", "/api/v1/admin/payments?bookingId={booking}", nullptr, 404},
        Foreign{"PATCH", "/api/v1/admin/payments/{payment}/verify-manual", {{"action", "confirm"}}, 404},
        Foreign{"POST", "/api/v1/admin/payments/{payment}/refund", {{"amount", 1}, {"reason", "x"}}, 404},
        Foreign{"PATCH", "/api/v1/admin/refunds/{refund}/status", {{"status", "completed"}}, 404},
        Foreign{"POST", "/api/v1/admin/payments/unmatched/{unmatched}/assign", {{"bookingId", ""}}, 404}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A Larkspur booking and its manual claim appear in none of Willowmere's lists, while Larkspur's
// staff see the one booking.
TEST_F(FrontDeskTest, ListsShowOnlyTheCallersProperty) {
  const auto type = make_type(larkspur_admin_, "garden", 3, 5000);
  const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-12", "cash");
  post("/api/v1/payments/manual", {{"bookingCode", b["bookingCode"]},
                                   {"phoneNumber", "0712345678"},
                                   {"mpesaReceiptNumber", "MANUAL0002"},
                                   {"amount", 10}});
  EXPECT_EQ(get("/api/v1/admin/bookings", willowmere_admin_).body["meta"]["total"], 0);
  EXPECT_TRUE(get("/api/v1/admin/payments", willowmere_admin_).body["data"].empty());
  EXPECT_TRUE(get("/api/v1/admin/payments?isManual=true", willowmere_admin_).body["data"].empty());
  EXPECT_EQ(get("/api/v1/admin/bookings", larkspur_staff_).body["meta"]["total"], 1);
  // A superadmin names the property, and must.
  const auto super = access_token(kAdminEmail, kAdminPassword);
  // A superadmin without propertyId gets 400; with one, the total follows the named property.
  EXPECT_EQ(get("/api/v1/admin/bookings", super).status, 400);
  EXPECT_EQ(get(std::string("/api/v1/admin/bookings?propertyId=") + kLarkspur, super).body["meta"]["total"], 1);
  EXPECT_EQ(get(std::string("/api/v1/admin/bookings?propertyId=") + kWillowmere, super).body["meta"]["total"], 0);
}

}  // namespace
}  // namespace brimhale::testing
