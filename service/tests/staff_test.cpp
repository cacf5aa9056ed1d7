// Staff accounts and the invitation of applicants: the superadmin's calls,
// the invitation they send, and the lock-out on deactivation.
#include <fstream>
#include <regex>
#include <sstream>

#include "inventory_fixture.hpp"

namespace brimhale::testing {
namespace {

// Adds the superadmin's token to InventoryTest; the fixture's larkspur_admin_, larkspur_staff_ and
// willowmere_admin_ tokens act as the callers who are not superadmins.
class Staff : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    // Signs in as the superadmin named in the test settings.
    super_ = access_token(kAdminEmail, kAdminPassword);
  }

  // The raw invitation tokens of the messages sent to `to`, oldest first.
  std::vector<std::string> invitations_to(const std::string& to) {
    std::vector<std::filesystem::path> files;
    // Each sent message is expected as a file under outbox in the data folder; a missing folder
    // means nothing was sent.
    const auto folder = dir_->path() / "outbox";
    if (std::filesystem::exists(folder)) {
      for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
    }
    // Sorting by path is what gives the oldest-first order, so the file names must sort by sending
    // time; the checks that index tokens[1] depend on this.
    std::sort(files.begin(), files.end());
    std::vector<std::string> tokens;
    // Captures the token from the set-password link, limited to letters, digits, underscore and
    // hyphen.
    const std::regex link("set-password\\?token=([A-Za-z0-9_-]+)");
    for (const auto& f : files) {
      std::stringstream text;
      text << std::ifstream(f).rdbuf();
      std::smatch m;
      const auto body = text.str();
      // The message must start with the exact To: header as given, with the same case, so the
      // search address must be written as the account was submitted.
      if (body.find("To: " + to + "\r\n") == 0 && std::regex_search(body, m, link)) tokens.push_back(m[1]);
    }
    return tokens;
  }
  Answer accept(const std::string& token, const std::string& password = "a-good-password") {
    // Sends the same password as confirmPassword, so only the token decides the outcome.
    return post("/api/v1/invites/accept", {{"token", token}, {"password", password}, {"confirmPassword", password}});
  }
  Json account_body(const std::string& email, const std::string& role = "staff",
                    const std::string& property = kLarkspur) {
    return {{"email", email}, {"firstName", "Njeri"}, {"lastName", "Kamau"}, {"role", role}, {"propertyId", property}};
  }
  Json accounts() { return get("/api/v1/admin/staff", super_).body["data"]; }
  // Scans the superadmin's full list and returns JSON null when no account has the id.
  Json account(const std::string& id) {
    for (const auto& a : accounts()) {
      if (a["id"] == id) return a;
    }
    return nullptr;
  }
  // Returns an empty id when no listed e-mail matches exactly; listed e-mails are lower-cased, so
  // callers pass them lower-cased.
  std::string id_of(const std::string& email) {
    for (const auto& a : accounts()) {
      if (a["email"] == email) return a["id"];
    }
    return "";
  }

  std::string super_;
};

TEST_F(Staff, ANewAccountIsInvitedAndSignsInOnceItAccepts) {
  // The mixed-case e-mail is stored lower-cased, and the account starts inactive until its
  // invitation is accepted.
  const auto created = call("POST", "/api/v1/admin/staff", account_body("Njeri@Larkspur.test", "admin"), super_);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["data"]["email"], "njeri@larkspur.test");
  EXPECT_EQ(created.body["data"]["isActive"], false);
  EXPECT_EQ(created.body["data"]["propertyId"], kLarkspur);
  // The invitation is addressed as typed, which is why the search uses the mixed-case form.
  const auto tokens = invitations_to("Njeri@Larkspur.test");
  ASSERT_EQ(tokens.size(), 1u);
  ASSERT_EQ(accept(tokens[0]).status, 200);
  EXPECT_EQ(account(created.body["data"]["id"])["isActive"], true);
  EXPECT_EQ(post("/api/v1/auth/login", {{"email", "njeri@larkspur.test"}, {"password", "a-good-password"}}).status,
            200);

  // The same address in another case conflicts with the existing account.
  EXPECT_EQ(call("POST", "/api/v1/admin/staff", account_body("NJERI@larkspur.test"), super_).status, 409);
  // The refusals are: a superadmin role, an unknown role, a property that does not exist, a
  // malformed e-mail, and a body with no propertyId.
  for (const auto& bad :
       {account_body("x@larkspur.test", "superadmin"), account_body("x@larkspur.test", "manager"),
        account_body("x@larkspur.test", "staff", "00000000-0000-0000-0000-000000000000"), account_body("not-mail"),
        Json{{"email", "x@larkspur.test"}, {"firstName", "A"}, {"lastName", "B"}, {"role", "staff"}}}) {
    EXPECT_EQ(call("POST", "/api/v1/admin/staff", bad, super_).status, 400) << bad.dump();
  }
  EXPECT_TRUE(invitations_to("x@larkspur.test").empty()) << "nothing sent on a refusal";
}

TEST_F(Staff, TheListHoldsEveryPropertyUnlessOneIsNamed) {
  const auto all = get("/api/v1/admin/staff", super_).body["data"];
  // The superadmin, an admin on each property and Larkspur's staff member.
  EXPECT_EQ(all.size(), 4u);
  // Naming a property narrows the list to that property's single admin.
  const auto willowmere = get(std::string("/api/v1/admin/staff?propertyId=") + kWillowmere, super_).body["data"];
  ASSERT_EQ(willowmere.size(), 1u);
  EXPECT_EQ(willowmere[0]["role"], "admin");
}

TEST_F(Staff, OnlyTheSuperadminManagesStaff) {
  // An applicant posts without a token and gets 202; the pending list then supplies its id for the
  // invite and delete routes.
  ASSERT_EQ(post("/api/v1/applicants", {{"firstName", "A"}, {"lastName", "B"}, {"email", "a@b.test"}}).status, 202);
  const auto pending = get("/api/v1/admin/staff/pending", super_).body["data"][0]["id"].get<std::string>();
  // The fixture's staff account, used as the target of the edit and delete routes.
  const auto target = id_of("desk@larkspur.test");
  ASSERT_FALSE(target.empty());
  struct Route {
    const char* method;
    std::string path;
    Json body;
  };
  const std::vector<Route> routes{
      {"GET", "/api/v1/admin/staff", nullptr},
      {"POST", "/api/v1/admin/staff", account_body("new@larkspur.test")},
      {"PATCH", "/api/v1/admin/staff/" + target, {{"isActive", true}}},
      {"DELETE", "/api/v1/admin/staff/" + target, nullptr},
      {"POST", "/api/v1/admin/staff/pending/" + pending + "/invite", {{"role", "staff"}, {"propertyId", kLarkspur}}},
      {"DELETE", "/api/v1/admin/staff/pending/" + pending, nullptr},
  };
  for (const auto& r : routes) {
    // For every route, a signed-in caller who is not a superadmin gets 403, and an anonymous call
    // gets 401.
    for (const auto& [who, token, status] :
         {std::tuple{"admin", larkspur_admin_, 403}, {"staff", larkspur_staff_, 403}, {"nobody", std::string(), 401}}) {
      EXPECT_EQ(call(r.method, r.path, r.body, token).status, status) << who << " " << r.method << " " << r.path;
    }
  }
  // The applicant is still pending and the target still active, so no refused call changed
  // anything.
  EXPECT_EQ(get("/api/v1/admin/staff/pending", super_).body["data"].size(), 1u) << "nothing was changed";
  EXPECT_EQ(account(target)["isActive"], true);
}

TEST_F(Staff, DeactivationLocksTheAccountOutAtOnce) {
  // Switched off by DELETE or by PATCH "isActive": false, each on an account of its own.
  struct Way {
    const char* method;
    Json body;
    std::string email;
    std::string first_access;  // from a sign-in made before this one
  };
  // make_user runs inside the initialiser, creating the second account and giving its token before
  // the loop starts.
  const Way ways[] = {
      {"DELETE", nullptr, "desk@larkspur.test", larkspur_staff_},
      {"PATCH", {{"isActive", false}}, "night@larkspur.test", make_user("night@larkspur.test", "staff", kLarkspur)},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.method);
    // A fresh sign-in gives a token pair separate from first_access, so both the fresh and the
    // older access tokens are checked after deactivation.
    const auto pair = login(w.email, "user-password-1");
    const std::string access = pair["accessToken"];
    ASSERT_EQ(call("GET", "/api/v1/admin/rooms", access).status, 200);
    const auto id = id_of(w.email);

    // Both ways use the same account route; the DELETE way sends a null body.
    const auto off = call(w.method, "/api/v1/admin/staff/" + id, w.body, super_);
    ASSERT_EQ(off.status, 200) << off.body.dump();
    EXPECT_EQ(off.body["data"]["isActive"], false);
    // The access token is still signed and unexpired, yet opens nothing.
    EXPECT_EQ(call("GET", "/api/v1/admin/rooms", access).status, 401);
    EXPECT_EQ(call("GET", "/api/v1/admin/rooms", w.first_access).status, 401);
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}}).status, 401);
    // A correct password is now 403, not 401, because the account exists but is switched off.
    EXPECT_EQ(post("/api/v1/auth/login", {{"email", w.email}, {"password", "user-password-1"}}).status, 403);
    EXPECT_EQ(account(id)["isActive"], false) << "listed, as inactive";

    // Reactivation restores sign-in with new tokens, while the refresh token from before stays
    // refused.
    ASSERT_EQ(call("PATCH", "/api/v1/admin/staff/" + id, {{"isActive", true}}, super_).status, 200);
    EXPECT_EQ(account(id)["isActive"], true);
    const auto again = login(w.email, "user-password-1");
    EXPECT_EQ(call("GET", "/api/v1/admin/rooms", again["accessToken"].get<std::string>()).status, 200);
    EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}}).status, 401)
        << "the revoked family stays revoked";
  }
}

TEST_F(Staff, NoSuperadminSwitchesItselfOff) {
  const auto self = id_of(kAdminEmail);
  for (const auto& [method, body] : {std::pair<const char*, Json>{"DELETE", nullptr},
                                     {"PATCH", {{"isActive", false}}},
                                     {"PATCH", {{"role", "admin"}, {"propertyId", kLarkspur}}}}) {
    const auto a = call(method, "/api/v1/admin/staff/" + self, body, super_);
    EXPECT_EQ(a.status, 409) << method << " " << body.dump();
  }
  // The caller's own token still works afterwards, and a superadmin may name the property in the
  // query.
  EXPECT_EQ(call("GET", "/api/v1/admin/rooms?propertyId=" + std::string(kLarkspur), super_).status, 200);
  // Another superadmin may be switched off; the caller stays.
  const auto other_token = make_user("second@brimhale.test", "superadmin", std::nullopt);
  ASSERT_EQ(call("DELETE", "/api/v1/admin/staff/" + id_of("second@brimhale.test"), super_).status, 200);
  // The second superadmin's token stops working as soon as its account is deleted.
  EXPECT_EQ(call("GET", "/api/v1/admin/staff", other_token).status, 401);
  EXPECT_EQ(call("DELETE", "/api/v1/admin/staff/no-such-id", super_).status, 404);
}

TEST_F(Staff, ARoleOrPropertyChangeEndsTheOldClaimsAndRenewalCarriesTheNew) {
  const auto pair = login("desk@larkspur.test", "user-password-1");
  const auto id = id_of("desk@larkspur.test");
  // A superadmin role, an empty role, an unknown property and a non-boolean isActive are each a
  // 400.
  for (const auto& bad : {Json{{"role", "superadmin"}}, Json{{"role", ""}},
                          Json{{"propertyId", "00000000-0000-0000-0000-000000000000"}}, Json{{"isActive", "yes"}}}) {
    EXPECT_EQ(call("PATCH", "/api/v1/admin/staff/" + id, bad, super_).status, 400) << bad.dump();
  }
  const auto changed =
      call("PATCH", "/api/v1/admin/staff/" + id, {{"role", "admin"}, {"propertyId", kWillowmere}}, super_);
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  EXPECT_EQ(changed.body["data"]["role"], "admin");
  // The old access token carries the old claims and is refused after the change.
  EXPECT_EQ(call("GET", "/api/v1/admin/rooms", pair["accessToken"].get<std::string>()).status, 401);
  // The refresh token still renews, and the new access token carries the new role and property.
  const auto renewed = post("/api/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  const std::string access = renewed.body["data"]["accessToken"];
  // The new token works against the report route, while naming the old property in the query is a
  // 403, so the token is bound to the new property.
  EXPECT_EQ(call("GET", "/api/v1/admin/reports/occupancy?from=2030-01-01&to=2030-01-31", access).status, 200);
  EXPECT_EQ(call("GET", std::string("/api/v1/admin/rooms?propertyId=") + kLarkspur, access).status, 403);
}

TEST_F(Staff, ReactivatingAnAccountThatNeverAcceptedInvitesItAgain) {
  const auto created = call("POST", "/api/v1/admin/staff", account_body("late@larkspur.test"), super_);
  const std::string id = created.body["data"]["id"];
  ASSERT_EQ(call("DELETE", "/api/v1/admin/staff/" + id, super_).status, 200);
  const auto first = invitations_to("late@larkspur.test");
  ASSERT_EQ(first.size(), 1u);
  // Deactivating before acceptance withdraws the invitation, so its token now answers 410.
  EXPECT_EQ(accept(first[0]).status, 410) << "deactivation withdraws the invitation";

  // Reactivation sends a fresh invitation instead of switching the account on, and the account
  // reports inactive until that invitation is accepted.
  const auto again = call("PATCH", "/api/v1/admin/staff/" + id, {{"isActive", true}}, super_);
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["data"]["isActive"], false) << "inactive until the new invitation is accepted";
  const auto tokens = invitations_to("late@larkspur.test");
  ASSERT_EQ(tokens.size(), 2u);
  // tokens[1] is the newer invitation, given the oldest-first order.
  EXPECT_EQ(accept(tokens[1]).status, 200);
  EXPECT_EQ(account(id)["isActive"], true);
}

TEST_F(Staff, AnApplicantIsInvitedOnceAndLeavesThePendingList) {
  const auto apply = [&](const std::string& email) {
    // An ASSERT inside this void lambda returns only from the lambda, so a failed application is
    // recorded but the test goes on.
    ASSERT_EQ(post("/api/v1/applicants", {{"firstName", "Wanjiru"}, {"lastName", "Mwangi"}, {"email", email}}).status,
              202);
  };
  apply("wanjiru@example.com");
  apply("otieno@example.com");
  apply("taken@example.com");
  const auto pending = get("/api/v1/admin/staff/pending", super_).body["data"];
  ASSERT_EQ(pending.size(), 3u);
  // Relies on the pending list being in application order.
  const std::string wanjiru = pending[0]["id"], otieno = pending[1]["id"], taken = pending[2]["id"];
  const auto invite = [&](const std::string& id, const Json& body) {
    return call("POST", "/api/v1/admin/staff/pending/" + id + "/invite", body, super_);
  };
  // A missing property, a missing role, a superadmin role and an unknown property are each a 400.
  for (const auto& bad : {Json{{"role", "admin"}}, Json{{"propertyId", kLarkspur}},
                          Json{{"role", "superadmin"}, {"propertyId", kLarkspur}},
                          Json{{"role", "admin"}, {"propertyId", "00000000-0000-0000-0000-000000000000"}}}) {
    EXPECT_EQ(invite(wanjiru, bad).status, 400) << bad.dump();
  }
  const auto invited = invite(wanjiru, {{"role", "admin"}, {"propertyId", kWillowmere}});
  ASSERT_EQ(invited.status, 201) << invited.body.dump();
  EXPECT_EQ(invited.body["data"]["role"], "admin");
  EXPECT_EQ(invited.body["data"]["isActive"], false);
  EXPECT_EQ(invitations_to("wanjiru@example.com").size(), 1u);
  // Invitation removes the applicant from the pending list, so a second invite finds nothing and
  // answers 404.
  EXPECT_EQ(invite(wanjiru, {{"role", "admin"}, {"propertyId", kWillowmere}}).status, 404) << "never twice";

  // An e-mail that got an account meanwhile is not invited again.
  ASSERT_EQ(call("POST", "/api/v1/admin/staff", account_body("taken@example.com"), super_).status, 201);
  EXPECT_EQ(invite(taken, {{"role", "staff"}, {"propertyId", kLarkspur}}).status, 409);
  EXPECT_EQ(invitations_to("taken@example.com").size(), 1u);

  // Deleting an applicant sends nothing, and a second delete is 404.
  EXPECT_EQ(call("DELETE", "/api/v1/admin/staff/pending/" + otieno, super_).status, 200);
  EXPECT_EQ(call("DELETE", "/api/v1/admin/staff/pending/" + otieno, super_).status, 404);
  const auto left = get("/api/v1/admin/staff/pending", super_).body["data"];
  ASSERT_EQ(left.size(), 1u);
  // wanjiru was invited and otieno deleted, which leaves taken; the refused invite did not remove
  // it.
  EXPECT_EQ(left[0]["id"], taken);
  EXPECT_TRUE(invitations_to("otieno@example.com").empty());
}

}  // namespace
}  // namespace brimhale::testing
