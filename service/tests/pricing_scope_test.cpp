// An admin of one property can neither see nor change the other's rate plans
// and cancellation policies, nor point a plan at them.
#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// One call by Willowmere's admin against Larkspur's pricing, and the status it must get.
struct Foreign {
  const char* method;
  const char* path;  // "{plan}", "{policy}" and "{type}" stand for Larkspur's ids
  Json body;
  int status;
};

// Lets gtest print a failing parameter as its method and path.
std::ostream& operator<<(std::ostream& os, const Foreign& f) {
  return os << f.method << " " << f.path;
}

class ForeignPricing : public InventoryTest, public ::testing::WithParamInterface<Foreign> {
 protected:
  // Larkspur's admin creates a room type, two policies and a plan that uses the second policy. The
  // snapshot of Larkspur's lists is taken before Willowmere gets its own room type.
  void SetUp() override {
    InventoryTest::SetUp();
    type_ = create_type(larkspur_admin_, "garden-room");
    const auto make = [&](const Json& body) {
      return call("POST", "/api/v1/admin/cancellation-policies", body, larkspur_admin_).body["data"].value("id", "");
    };
    // The id is not kept, but this policy counts in the two policies the list test expects.
    make({{"name", "Default"}, {"depositPct", 30}, {"tiers", Json::array()}});
    policy_ = make({{"name", "Strict"}, {"depositPct", 50}, {"tiers", Json::array()}});
    plan_ = call("POST", "/api/v1/admin/rate-plans",
                 {{"roomTypeId", type_},
                  {"name", "August"},
                  {"priceOverride", 100},
                  {"cancellationPolicyId", policy_},
                  {"validFrom", "2026-08-01"},
                  {"validTo", "2026-08-31"}},
                 larkspur_admin_)
                .body["data"]
                .value("id", "");
    before_ = snapshot();
    own_type_ = create_type(willowmere_admin_, "villa");
  }
  // Replaces every occurrence of each placeholder with Larkspur's id, searching again from the
  // start after each replacement.
  std::string fill(std::string text) const {
    for (const auto& [key, value] : {std::pair{"{plan}", plan_}, {"{policy}", policy_}, {"{type}", type_}}) {
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, std::string(key).size(), value);
      }
    }
    return text;
  }
  Json snapshot() {
    return {get("/api/v1/admin/rate-plans", larkspur_admin_).body,
            get("/api/v1/admin/cancellation-policies", larkspur_admin_).body};
  }
  std::string type_, policy_, plan_, own_type_;
  Json before_;
};

TEST_P(ForeignPricing, IsInvisibleAndUnchanged) {
  const auto& f = GetParam();
  // Dumping and re-parsing lets fill reach placeholders inside string values; a null body stays
  // null.
  auto body = f.body.is_null() ? Json() : Json::parse(fill(f.body.dump()));
  // "own" becomes Willowmere's room type, so in that case only the policy is foreign.
  if (body.is_object() && body.value("roomTypeId", "") == "own") body["roomTypeId"] = own_type_;
  const auto a = call(f.method, fill(f.path), body, willowmere_admin_);
  EXPECT_EQ(a.status, f.status) << a.body.dump();
  EXPECT_EQ(a.body["success"], false);
  // Larkspur's plans and policies must match the snapshot exactly, and Willowmere must still have
  // no plans.
  EXPECT_EQ(snapshot(), before_);
  EXPECT_TRUE(get("/api/v1/admin/rate-plans", willowmere_admin_).body["data"].empty());
}

// A plan on Larkspur's room type, with no policy.
const Json kPlanOnForeignType{{"roomTypeId", "{type}"},
                              {"name", "Mine"},
                              {"priceOverride", 1},
                              {"validFrom", "2026-08-01"},
                              {"validTo", "2026-08-02"}};
const Json kPlanWithForeignPolicy{{"roomTypeId", "own"},       {"name", "Mine"},
                                  {"priceOverride", 1},        {"cancellationPolicyId", "{policy}"},
                                  {"validFrom", "2026-08-01"}, {"validTo", "2026-08-02"}};

// Changing or deleting a foreign item by id answers 404, as if it did not exist; creating a plan
// that points at foreign ids answers 400.
INSTANTIATE_TEST_SUITE_P(
    Calls, ForeignPricing,
    ::testing::Values(Foreign{"PATCH", "/api/v1/admin/rate-plans/{plan}", {{"isActive", false}}, 404},
                      Foreign{"DELETE", "/api/v1/admin/rate-plans/{plan}", nullptr, 404},
                      Foreign{"PATCH", "/api/v1/admin/cancellation-policies/{policy}/set-default", nullptr, 404},
                      Foreign{"DELETE", "/api/v1/admin/cancellation-policies/{policy}", nullptr, 404},
                      Foreign{"POST", "/api/v1/admin/rate-plans", kPlanOnForeignType, 400},
                      Foreign{"POST", "/api/v1/admin/rate-plans", kPlanWithForeignPolicy, 400}));

TEST_F(ForeignPricing, ListsHoldOnlyTheCallersProperty) {
  EXPECT_TRUE(get("/api/v1/admin/cancellation-policies", willowmere_admin_).body["data"].empty());
  // Filtering by Larkspur's room type id does not reveal its plans either.
  EXPECT_TRUE(get("/api/v1/admin/rate-plans?roomTypeId=" + type_, willowmere_admin_).body["data"].empty());
  // The superadmin picks the property with propertyId and sees Larkspur's two policies and one
  // plan.
  const auto super = access_token(kAdminEmail, kAdminPassword);
  const auto larkspur = get(std::string("/api/v1/admin/cancellation-policies?propertyId=") + kLarkspur, super);
  EXPECT_EQ(larkspur.body["data"].size(), 2u);
  EXPECT_EQ(get(std::string("/api/v1/admin/rate-plans?propertyId=") + kLarkspur, super).body["data"].size(), 1u);
}

}  // namespace
}  // namespace brimhale::testing
