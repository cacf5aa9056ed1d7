/*
 * Exercises the cancellation-policy admin endpoints through the InventoryTest fixture's call and
 * get helpers, plus one hand-written HTTP exchange over a raw socket. PoliciesTest adds helpers
 * that create policies as Larkspur staff unless another token is given and that list which
 * policies carry the default flag. The tests check that tiers are stored in order and validated
 * with messages naming the field or tier, that each property has exactly one default, that the
 * default cannot be deleted, and that deleting a policy leaves its rate plans with a null policy
 * id.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

constexpr const char* kPolicies = "/api/v1/admin/cancellation-policies";

class PoliciesTest : public InventoryTest {
 protected:
  // An empty token means Larkspur staff, so this helper cannot send a request with an empty token.
  Answer add(const Json& body, const std::string& token = "") {
    return call("POST", kPolicies, body, token.empty() ? larkspur_staff_ : token);
  }
  // Creates a policy with a 30% deposit and no tiers, expects 201 and returns the new id, or ""
  // when the answer has none.
  std::string add_policy(const std::string& name, bool is_default, const std::string& token = "") {
    const auto a =
        add({{"name", name}, {"depositPct", 30}, {"isDefault", is_default}, {"tiers", Json::array()}}, token);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"].value("id", "");
  }
  // The names of the policies that carry the default flag.
  std::vector<std::string> defaults(const std::string& token = "") {
    // Follows the listing order, which these tests show to be creation order.
    const auto listed = get(kPolicies, token.empty() ? larkspur_staff_ : token);
    std::vector<std::string> out;
    for (const auto& p : listed.body["data"]) {
      if (p["isDefault"] == true) out.push_back(p["name"]);
    }
    return out;
  }
};

using Names = std::vector<std::string>;

// Sends `request` as it stands on a fresh connection and returns all that
// comes back until the service closes it (or ten seconds pass).
std::string raw_exchange(int port, const std::string& request) {
  // Returns "" if no socket can be made. A failed connect or a short send leaves the answer empty.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The ten seconds apply to each recv call: the loop stops when recv returns 0 at close or -1 on
  // timeout or error.
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

// Three tiers out of cutoff order, each with exactly one of days_before or hours_before; the list
// must return them unchanged, including the fractional refund_pct of 12.5.
TEST_F(PoliciesTest, TiersKeepTheirOrderAndTheirOneCutoffKey) {
  const Json tiers = Json::array({{{"days_before", 15}, {"refund_pct", 100}},
                                  {{"hours_before", 48}, {"refund_pct", 0}},
                                  {{"days_before", 30}, {"refund_pct", 12.5}}});
  const auto a = add({{"name", "Standard"}, {"depositPct", 30}, {"isDefault", false}, {"tiers", tiers}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  const Json flexible_tiers = Json::array({{{"hours_before", 24}, {"refund_pct", 50}}});
  // These two omit isDefault and are still accepted; depositPct 0 and 100 show both ends of the
  // range are allowed.
  ASSERT_EQ(add({{"name", "Flexible"}, {"depositPct", 0}, {"tiers", flexible_tiers}}).status, 201);
  ASSERT_EQ(add({{"name", "Strict"}, {"depositPct", 100}, {"tiers", Json::array()}}).status, 201);

  // Listed in creation order, so index 0 is Standard and index 2 is Strict.
  const auto listed = get(kPolicies, larkspur_staff_).body["data"];
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["id"], a.body["data"]["id"]);
  EXPECT_EQ(listed[0]["name"], "Standard");
  EXPECT_EQ(listed[0]["depositPct"], 30);
  EXPECT_EQ(listed[0]["tiers"], tiers);
  EXPECT_EQ(listed[1]["depositPct"], 0);
  EXPECT_EQ(listed[1]["tiers"], flexible_tiers);
  EXPECT_EQ(listed[2]["depositPct"], 100);
  EXPECT_EQ(listed[2]["tiers"], Json::array());
}

TEST_F(PoliciesTest, RefusalsNameTheFieldOrTheTier) {
  // Builds a body whose first tier is valid, so the tier under test is always the second one and
  // the messages name "Tier 2".
  const auto with_tier = [](Json tier) {
    return Json{{"name", "Standard"},
                {"depositPct", 30},
                {"tiers", Json::array({{{"days_before", 1}, {"refund_pct", 0}}, tier})}};
  };
  // Each case pairs a refused body with a text its message must contain. depositPct outside 0 to
  // 100 is refused (100.01, -1), tiers must be an array, and a tier needs exactly one non-negative
  // integer cutoff and a refund_pct from 0 to 100.
  const struct {
    Json body;
    const char* names;
  } cases[] = {
      {{{"depositPct", 30}}, "'name'"},
      {{{"name", "Standard"}}, "'depositPct'"},
      {{{"name", "Standard"}, {"depositPct", 100.01}}, "'depositPct'"},
      {{{"name", "Standard"}, {"depositPct", -1}}, "'depositPct'"},
      {{{"name", "Standard"}, {"depositPct", 30}, {"isDefault", "yes"}}, "'isDefault'"},
      {{{"name", "Standard"}, {"depositPct", 30}, {"tiers", {{"days_before", 1}}}}, "'tiers'"},
      {with_tier({{"days_before", 1}, {"hours_before", 2}, {"refund_pct", 0}}), "Tier 2 must give exactly one"},
      {with_tier({{"refund_pct", 50}}), "Tier 2 must give exactly one"},
      {with_tier({{"days_before", -1}, {"refund_pct", 50}}), "Tier 2's 'days_before'"},
      {with_tier({{"hours_before", 1.5}, {"refund_pct", 50}}), "Tier 2's 'hours_before'"},
      {with_tier({{"days_before", "3"}, {"refund_pct", 50}}), "Tier 2's 'days_before'"},
      {with_tier({{"days_before", 3}, {"refund_pct", 101}}), "Tier 2's 'refund_pct'"},
      {with_tier({{"days_before", 3}, {"refund_pct", -5}}), "Tier 2's 'refund_pct'"},
      {with_tier({{"days_before", 3}}), "Tier 2's 'refund_pct'"},
      {with_tier(Json("15d")), "Tier 2"},
  };
  for (const auto& c : cases) {
    const auto a = add(c.body);
    EXPECT_EQ(a.status, 400) << c.body.dump();
    EXPECT_NE(message(a).find(c.names), std::string::npos) << message(a);
  }
  // None of the refused bodies left a policy behind.
  EXPECT_TRUE(get(kPolicies, larkspur_staff_).body["data"].empty());
}

TEST_F(PoliciesTest, ThereIsExactlyOneDefaultPerProperty) {
  // Sent with isDefault false, but as the property's first policy it still takes the flag.
  add_policy("First", false);
  EXPECT_EQ(defaults(), Names{"First"}) << "the first policy becomes the default";
  add_policy("Second", false);
  EXPECT_EQ(defaults(), Names{"First"});
  add_policy("Third", true);
  EXPECT_EQ(defaults(), Names{"Third"}) << "a new default takes the flag";

  // Index 1 is Second because policies list in creation order.
  const auto second = get(kPolicies, larkspur_staff_).body["data"][1]["id"].get<std::string>();
  const auto moved = call("PATCH", std::string(kPolicies) + "/" + second + "/set-default", larkspur_staff_);
  ASSERT_EQ(moved.status, 200) << moved.body.dump();
  EXPECT_EQ(defaults(), Names{"Second"});
  ASSERT_EQ(call("PATCH", std::string(kPolicies) + "/" + second + "/set-default", larkspur_staff_).status, 200);
  EXPECT_EQ(defaults(), Names{"Second"}) << "making the default the default again changes nothing";
  // An unknown id answers 404 and leaves the flag where it was.
  EXPECT_EQ(call("PATCH", std::string(kPolicies) + "/missing/set-default", larkspur_staff_).status, 404);
  EXPECT_EQ(defaults(), Names{"Second"});

  // Willowmere's first policy becomes its default without touching Larkspur's.
  add_policy("Villa terms", false, willowmere_admin_);
  EXPECT_EQ(defaults(willowmere_admin_), Names{"Villa terms"}) << "each property has its own default";
  EXPECT_EQ(defaults(), Names{"Second"});
}

// Browsers send a PATCH without a body with neither Content-Length nor
// Transfer-Encoding.
TEST_F(PoliciesTest, SetDefaultWithoutAnyBodyHeadersIsAnswered) {
  add_policy("First", false);
  const auto second = add_policy("Second", false);
  // The request has no Content-Length or Transfer-Encoding. Connection: close makes the service
  // end the connection, which is what ends raw_exchange's read loop.
  const auto answer = raw_exchange(running_->port(), "PATCH " + std::string(kPolicies) + "/" + second +
                                                         "/set-default HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                         "Authorization: Bearer " +
                                                         larkspur_staff_ + "\r\nConnection: close\r\n\r\n");
  // rfind with position 0 only matches at the start, so this checks that the answer begins with
  // the 200 status line.
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_EQ(defaults(), Names{"Second"});
}

TEST_F(PoliciesTest, TheDefaultCannotBeDeleted) {
  const auto first = add_policy("First", false);
  // First is the only policy, so it is the default and deleting it is refused with 409 CONFLICT.
  const auto a = call("DELETE", std::string(kPolicies) + "/" + first, larkspur_staff_);
  EXPECT_EQ(a.status, 409);
  EXPECT_EQ(a.body["error"]["code"], "CONFLICT");
  EXPECT_NE(message(a).find("default"), std::string::npos) << message(a);
  EXPECT_EQ(defaults(), Names{"First"});

  // Second takes the flag, which frees First for deletion; Second is then refused, and First,
  // already gone, answers 404.
  const auto second = add_policy("Second", true);
  ASSERT_EQ(call("DELETE", std::string(kPolicies) + "/" + first, larkspur_staff_).status, 200);
  EXPECT_EQ(get(kPolicies, larkspur_staff_).body["data"].size(), 1u);
  EXPECT_EQ(call("DELETE", std::string(kPolicies) + "/" + second, larkspur_staff_).status, 409);
  EXPECT_EQ(call("DELETE", std::string(kPolicies) + "/" + first, larkspur_staff_).status, 404);
}

TEST_F(PoliciesTest, DeletingAPolicyPutsItsPlansBackOnTheDefault) {
  add_policy("Standard", true);
  const auto strict = add_policy("Strict", false);
  const auto flexible = add_policy("Flexible", false);
  const auto type = create_type(larkspur_admin_, "garden-room");
  // Posts a plan on the garden-room type; a nullptr policy is sent as JSON null, creating a plan
  // without a policy.
  const auto plan = [&](const std::string& name, const Json& policy) {
    const auto a = call("POST", "/api/v1/admin/rate-plans",
                        {{"roomTypeId", type},
                         {"name", name},
                         {"priceOverride", 100},
                         {"cancellationPolicyId", policy},
                         {"validFrom", "2026-08-01"},
                         {"validTo", "2026-08-31"}},
                        larkspur_staff_);
    EXPECT_EQ(a.status, 201) << a.body.dump();
  };
  plan("Strict plan", strict);
  plan("Flexible plan", flexible);
  plan("Default plan", nullptr);

  ASSERT_EQ(call("DELETE", std::string(kPolicies) + "/" + strict, larkspur_staff_).status, 200);
  const auto plans = get("/api/v1/admin/rate-plans", larkspur_staff_).body["data"];
  ASSERT_EQ(plans.size(), 3u) << "plans outlive their policy";
  // Plans list in creation order; the Strict plan's policy id is now null, the same as the plan
  // created without one.
  EXPECT_EQ(plans[0]["cancellationPolicyId"], nullptr);
  EXPECT_EQ(plans[1]["cancellationPolicyId"], flexible);
  EXPECT_EQ(plans[2]["cancellationPolicyId"], nullptr);
}

}  // namespace
}  // namespace brimhale::testing
