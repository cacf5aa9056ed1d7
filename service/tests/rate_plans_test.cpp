/*
 * Exercises the rate-plan admin endpoints through the InventoryTest fixture. RatePlansTest's SetUp
 * gives each test a Larkspur room type and policy, and plan_body builds a valid create request
 * from them. A parameterised suite merges one bad field into that body and expects a 400 naming
 * the field, with nothing stored. The other tests check that a plan reads back as sent, that edge
 * values are accepted, that the list filters by room type, and that a plan can be switched off, on
 * and deleted.
 */
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

constexpr const char* kPlans = "/api/v1/admin/rate-plans";
constexpr const char* kPolicies = "/api/v1/admin/cancellation-policies";

class RatePlansTest : public InventoryTest {
 protected:
  // The type and policy are made by Larkspur's admin, while plans are posted by staff.
  void SetUp() override {
    InventoryTest::SetUp();
    type_ = create_type(larkspur_admin_, "garden-room");
    policy_ = create_policy(larkspur_admin_, "Standard");
  }
  // The token comes first and the name second. Returns "" if the answer has no id.
  std::string create_policy(const std::string& token, const std::string& name) {
    const auto a = call("POST", kPolicies,
                        {{"name", name}, {"depositPct", 30}, {"isDefault", false}, {"tiers", Json::array()}}, token);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  Json plan_body() const {
    return {{"roomTypeId", type_},       {"name", "August Discount"},
            {"priceOverride", 7200.5},   {"cancellationPolicyId", policy_},
            {"validFrom", "2026-08-01"}, {"validTo", "2026-08-31"}};
  }
  std::string type_;
  std::string policy_;
};

// One refused create request; its name also becomes the test's name suffix.
struct PlanCase {
  const char* name;
  Json patch;         // merged into a valid body
  const char* names;  // a text the refusal must hold
};

std::ostream& operator<<(std::ostream& os, const PlanCase& c) {
  return os << c.name;
}

class RatePlanRefusals : public RatePlansTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(RatePlanRefusals, NameTheFieldAndStoreNothing) {
  auto body = plan_body();
  // Merge patch semantics: a null in the patch removes that key, so "no_price" sends a body with
  // no priceOverride at all.
  body.merge_patch(GetParam().patch);
  const auto a = call("POST", kPlans, body, larkspur_staff_);
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_NE(message(a).find(GetParam().names), std::string::npos) << message(a);
  // The refused request stored no plan.
  EXPECT_TRUE(get(kPlans, larkspur_staff_).body["data"].empty());
}

// Prices may not be negative or have three decimals (7200.5 is accepted). Dates must be real,
// zero-padded YYYY-MM-DD with no time part. The end may equal the start but not precede it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatePlanRefusals,
    ::testing::Values(PlanCase{"no_room_type", {{"roomTypeId", nullptr}}, "'roomTypeId'"},
                      PlanCase{"unknown_room_type", {{"roomTypeId", "f00d"}}, "'roomTypeId'"},
                      PlanCase{"blank_name", {{"name", " "}}, "'name'"},
                      PlanCase{"negative_price", {{"priceOverride", -1}}, "'priceOverride'"},
                      PlanCase{"price_three_decimals", {{"priceOverride", 1.234}}, "'priceOverride'"},
                      PlanCase{"no_price", {{"priceOverride", nullptr}}, "'priceOverride'"},
                      PlanCase{"unknown_policy", {{"cancellationPolicyId", "f00d"}}, "'cancellationPolicyId'"},
                      PlanCase{"february_30", {{"validFrom", "2026-02-30"}}, "'validFrom'"},
                      PlanCase{"not_a_leap_year", {{"validTo", "2027-02-29"}}, "'validTo'"},
                      PlanCase{"month_13", {{"validTo", "2026-13-01"}}, "'validTo'"},
                      PlanCase{"unpadded_date", {{"validFrom", "2026-8-1"}}, "'validFrom'"},
                      PlanCase{"date_with_time", {{"validFrom", "2026-08-01T00:00:00Z"}}, "'validFrom'"},
                      PlanCase{"no_end", {{"validTo", nullptr}}, "'validTo'"},
                      PlanCase{"end_before_start",
                               {{"validFrom", "2026-08-31"}, {"validTo", "2026-08-01"}},
                               "'validTo' must not be before 'validFrom'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatePlansTest, CreatedPlanReadsBackAsSent) {
  const auto a = call("POST", kPlans, plan_body(), larkspur_staff_);
  ASSERT_EQ(a.status, 201) << a.body.dump();
  const auto listed = get(kPlans, larkspur_staff_).body["data"];
  ASSERT_EQ(listed.size(), 1u);
  const auto& p = listed[0];
  EXPECT_EQ(p["id"], a.body["data"]["id"]);
  EXPECT_EQ(p["name"], "August Discount");
  EXPECT_EQ(p["roomTypeId"], type_);
  EXPECT_EQ(p["priceOverride"], 7200.5);
  EXPECT_EQ(p["cancellationPolicyId"], policy_);
  EXPECT_EQ(p["validFrom"], "2026-08-01");
  EXPECT_EQ(p["validTo"], "2026-08-31");
  // isActive is true when the create request does not send it.
  EXPECT_EQ(p["isActive"], true);
}

TEST_F(RatePlansTest, AcceptsOneDaySpansLeapDaysAndNoPolicy) {
  // A same-day span, a leap day in 2028, a null or empty policy id and a zero price are each
  // accepted.
  for (const Json& patch :
       {Json{{"validFrom", "2026-08-01"}, {"validTo", "2026-08-01"}},
        Json{{"validFrom", "2028-02-29"}, {"validTo", "2028-03-01"}}, Json{{"cancellationPolicyId", nullptr}},
        Json{{"cancellationPolicyId", ""}}, Json{{"priceOverride", 0}}}) {
    auto body = plan_body();
    body.update(patch);  // keeps a null, which a merge patch would drop
    const auto a = call("POST", kPlans, body, larkspur_staff_);
    ASSERT_EQ(a.status, 201) << patch.dump() << " " << a.body.dump();
    if (patch.contains("cancellationPolicyId")) {
      // Both a null and an empty policy id come back as null.
      EXPECT_EQ(a.body["data"]["cancellationPolicyId"], nullptr);
    }
  }
  // All five accepted plans were stored.
  EXPECT_EQ(get(kPlans, larkspur_staff_).body["data"].size(), 5u);
}

TEST_F(RatePlansTest, ListFiltersByRoomType) {
  const auto suite = create_type(larkspur_admin_, "suite");
  ASSERT_EQ(call("POST", kPlans, plan_body(), larkspur_staff_).status, 201);
  auto body = plan_body();
  body["roomTypeId"] = suite;
  body["name"] = "Suite Special";
  ASSERT_EQ(call("POST", kPlans, body, larkspur_staff_).status, 201);
  // The roomTypeId query keeps only the suite's plan; without it both plans list.
  const auto only_suite = get(std::string(kPlans) + "?roomTypeId=" + suite, larkspur_staff_).body["data"];
  ASSERT_EQ(only_suite.size(), 1u);
  EXPECT_EQ(only_suite[0]["name"], "Suite Special");
  EXPECT_EQ(get(kPlans, larkspur_staff_).body["data"].size(), 2u);
}

TEST_F(RatePlansTest, SwitchesOffAndOnAndIsDeleted) {
  const auto id = call("POST", kPlans, plan_body(), larkspur_staff_).body["data"]["id"].get<std::string>();
  const auto path = std::string(kPlans) + "/" + id;
  // Each switch must show in the list before the next one is sent.
  for (const bool active : {false, true, false}) {
    ASSERT_EQ(call("PATCH", path, {{"isActive", active}}, larkspur_staff_).status, 200);
    EXPECT_EQ(get(kPlans, larkspur_staff_).body["data"][0]["isActive"], active);
  }
  // An empty body, the string "true" and the number 1 are all refused; isActive must be a JSON
  // boolean.
  for (const Json& bad : {Json::object(), Json{{"isActive", "true"}}, Json{{"isActive", 1}}}) {
    const auto a = call("PATCH", path, bad, larkspur_staff_);
    EXPECT_EQ(a.status, 400) << bad.dump();
    EXPECT_NE(message(a).find("'isActive'"), std::string::npos);
  }
  EXPECT_EQ(call("PATCH", std::string(kPlans) + "/missing", {{"isActive", true}}, larkspur_staff_).status, 404);

  ASSERT_EQ(call("DELETE", path, larkspur_staff_).status, 200);
  EXPECT_TRUE(get(kPlans, larkspur_staff_).body["data"].empty());
  // Deleting the same id again answers 404.
  EXPECT_EQ(call("DELETE", path, larkspur_staff_).status, 404);
}

}  // namespace
}  // namespace brimhale::testing
