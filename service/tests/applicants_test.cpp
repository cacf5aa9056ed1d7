// The guest site's staff applications and the staff page's pending list.
#include "frontdesk_fixture.hpp"

namespace brimhale::testing {
namespace {

// Runs against FrontDeskTest's service, which has property admins already signed in.
class Applicants : public FrontDeskTest {};

TEST_F(Applicants, AnApplicationJoinsThePendingListOncePerEmail) {
  const auto apply = [&](Json body) { return post("/api/v1/applicants", body); };
  EXPECT_EQ(
      apply(
          {{"firstName", "Wanjiru"}, {"lastName", "Mwangi"}, {"email", "Wanjiru@Example.com"}, {"phone", "0722000000"}})
          .status,
      202);
  // Again, and for an e-mail that has an account: answered alike, listed never.
  EXPECT_EQ(apply({{"firstName", "W"}, {"lastName", "M"}, {"email", "wanjiru@example.com"}}).status, 202);
  // An e-mail that already has an account gets the same 202 as a new applicant, so the answer does
  // not show whether the address is registered. It never joins the pending list.
  EXPECT_EQ(apply({{"firstName", "A"}, {"lastName", "B"}, {"email", "admin@larkspur.test"}}).status, 202);
  EXPECT_EQ(apply({{"firstName", "Otieno"}, {"lastName", "Ouma"}, {"email", "otieno@example.com"}}).status, 202);
  // Each body breaks one rule: the first has no first name, the second has no e-mail, and the
  // third has an e-mail that is not in e-mail form.
  for (const auto& bad : {Json{{"lastName", "M"}, {"email", "x@y.z"}}, Json{{"firstName", "W"}, {"lastName", "M"}},
                          Json{{"firstName", "W"}, {"lastName", "M"}, {"email", "not-an-email"}}}) {
    // Printing the body as JSON shows which of the three bad bodies got the wrong status.
    EXPECT_EQ(apply(bad).status, 400) << bad.dump();
  }
  const auto super = access_token(kAdminEmail, kAdminPassword);
  const auto list = get("/api/v1/admin/staff/pending", super);
  ASSERT_EQ(list.status, 200);
  // Two entries remain. The mixed-case first application is stored lower-cased, and its repeat is
  // folded into it. Otieno's application is the second entry.
  ASSERT_EQ(list.body["data"].size(), 2u);
  EXPECT_EQ(list.body["data"][0]["email"], "wanjiru@example.com");
  EXPECT_EQ(list.body["data"][0]["phone"], "0722000000");
  // Otieno sent no phone, so the list gives JSON null for it.
  EXPECT_EQ(list.body["data"][1]["phone"], nullptr);
  // The pending list is for the superadmin only: a property admin gets 403 and a call with no
  // token gets 401.
  EXPECT_EQ(get("/api/v1/admin/staff/pending", larkspur_admin_).status, 403);
  EXPECT_EQ(get("/api/v1/admin/staff/pending").status, 401);
}

TEST_F(Applicants, PublicCallsAreThrottledPerAddress) {
  int last = 0;
  // The loop stops at the first 429. Because it is capped at 121 calls, the assertion below holds
  // only if the limit for this address is below that.
  for (int i = 0; i < 121 && last != 429; ++i) {
    last = post("/api/v1/applicants", {{"firstName", "A"}, {"lastName", "B"}, {"email", std::to_string(i) + "@x.test"}})
               .status;
  }
  EXPECT_EQ(last, 429);
  // Each kind of call has its own count.
  EXPECT_EQ(get("/api/v1/payments/NOSUCH22/status").status, 404);
  // Once a minute passes on the fake clock, the applications count has room again.
  clock_.advance(60);
  EXPECT_EQ(post("/api/v1/applicants", {{"firstName", "A"}, {"lastName", "B"}, {"email", "late@x.test"}}).status, 202);
}

}  // namespace
}  // namespace brimhale::testing
