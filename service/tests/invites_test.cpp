/*
 * Tests the invitation flow through the running service: reading an invitation's details by its
 * token, accepting it with a password, refusing it once used or expired, and storing only a hash
 * of the token. The fixture's helpers write invitations straight into storage at a chosen creation
 * time and return the raw token, which the HTTP calls then use. A second fixture runs the separate
 * seeding tool as a child process on the same data folder, then checks its effects through the
 * service.
 */
#include <cstdio>

#include "common/crypto.hpp"
#include "invites/invitations.hpp"
#include "service_fixture.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

class InvitesTest : public ServiceTest {
 protected:
  // The TTL is in the same units as the test clock's `advance`. The creation time is the clock's
  // present reading.
  std::string invite(const auth::NewUser& who, std::int64_t ttl = 3600) {
    return invite_created_at(who, ttl, clock_.now());
  }
  // Bypasses HTTP and writes the invitation into storage with the given creation time, so a test
  // can backdate it.
  std::string invite_created_at(const auth::NewUser& who, std::int64_t ttl, std::int64_t created) {
    return invites::create_invitation(running_->service().storage(), who, ttl, created).token;
  }
  // The same password goes into both fields, so a mismatch between them is never what a test sees.
  Answer accept(const std::string& token, const std::string& password = "a-good-password") {
    return post("/api/v1/invites/accept", {{"token", token}, {"password", password}, {"confirmPassword", password}});
  }
  // The e-mail is mixed case on purpose. The sign-in after accepting uses it in lower case.
  const auth::NewUser admin_{"Amina@Willowmere.test", "Amina", "Kariuki", "admin", std::string(kWillowmere)};
};

TEST_F(InvitesTest, InfoNamesTheInviteeRoleAndProperty) {
  const auto a = get("/api/v1/invites/" + invite(admin_));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body["data"], (Json{{"firstName", "Amina"}, {"role", "admin"}, {"propertyName", "Willowmere Resort"}}));
}

TEST_F(InvitesTest, AcceptingActivatesTheAccountAndSignsIn) {
  const auto token = invite(admin_);
  const auto a = accept(token);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_TRUE(a.body["data"]["accessToken"].is_string());
  EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", a.body["data"]["refreshToken"]}}).status, 200);
  // The new password works for an ordinary sign-in, e-mail in any case.
  login("amina@willowmere.test", "a-good-password");
}

// A used invitation answers 410 both when read and when accepted again.
TEST_F(InvitesTest, AnInvitationWorksOnce) {
  const auto token = invite(admin_);
  ASSERT_EQ(accept(token).status, 200);
  const auto again = accept(token, "another-password");
  EXPECT_EQ(again.status, 410);
  EXPECT_EQ(again.body["success"], false);
  EXPECT_EQ(get("/api/v1/invites/" + token).status, 410);
  // The second attempt changed nothing.
  login("amina@willowmere.test", "a-good-password");
}

TEST_F(InvitesTest, ExpiredInvitationIsRefusedAndLeavesTheAccountInactive) {
  // Created 61 seconds ago with a 60-second life, so it expired one second ago.
  const auto token = invite_created_at(admin_, 60, clock_.now() - 61);
  const auto info = get("/api/v1/invites/" + token);
  EXPECT_EQ(info.status, 410);
  EXPECT_NE(info.body["error"]["message"].get<std::string>().find("expired"), std::string::npos);
  EXPECT_EQ(accept(token).status, 410);
  // Reads the account from storage. It exists after the invitation was created, but it stays
  // inactive until an invitation is accepted.
  const auto user = running_->service().storage().query(
      [](storage::Session& s) { return s.users().find_by_email("amina@willowmere.test"); });
  EXPECT_FALSE(user->active);
}

// The expiry is exclusive. The invitation is valid at creation + 59 and refused at exactly
// creation + 60.
TEST_F(InvitesTest, AnInvitationEndsAtItsExpiry) {
  const auto token = invite(admin_, 60);
  clock_.advance(59);
  EXPECT_EQ(get("/api/v1/invites/" + token).status, 200) << "a second before";
  clock_.advance(1);
  const auto info = get("/api/v1/invites/" + token);
  EXPECT_EQ(info.status, 410) << "exactly at its expiry";
  EXPECT_EQ(info.body["error"]["code"], "INVITE_EXPIRED");
  EXPECT_EQ(accept(token).status, 410);

  // A 1-second TTL, accepted at its creation time, is still one second short of expiring.
  const auto other = invite({"sam@larkspur.test", "Sam", "Kim", "staff", std::string(kLarkspur)}, 1);
  EXPECT_EQ(accept(other).status, 200) << "accepted a second before its expiry";
}

TEST_F(InvitesTest, UnknownTokenIs404) {
  EXPECT_EQ(get("/api/v1/invites/no-such-token").status, 404);
  EXPECT_EQ(accept("no-such-token").status, 404);
  // An encoded "/" stays inside the one segment.
  EXPECT_EQ(get("/api/v1/invites/a%2Fb%3Fc").status, 404);
}

TEST_F(InvitesTest, StaffInvitationWithoutPropertyHasNoPropertyName) {
  // With no property, `propertyName` is left out of the answer rather than sent as null.
  const auto a = get("/api/v1/invites/" + invite({"s@x.test", "Sam", "Kim", "staff", std::nullopt}));
  ASSERT_EQ(a.status, 200);
  EXPECT_FALSE(a.body["data"].contains("propertyName"));
  EXPECT_EQ(a.body["data"]["role"], "staff");
}

TEST_F(InvitesTest, TokensAreKeptHashed) {
  const auto token = invite(admin_);
  // Looks up an invitation by the key it is stored under.
  const auto find = [&](const std::string& key) {
    return running_->service().storage().query([&](storage::Session& s) { return s.invites().find(key); });
  };
  EXPECT_FALSE(find(token)) << "the raw token must not be a stored key";
  // The stored key is the token's SHA-256 in hex, so the raw token is never a key.
  const auto stored = find(common::sha256_hex(token));
  ASSERT_TRUE(stored) << "what is stored is the token's SHA-256";
  EXPECT_EQ(stored->token_hash, common::sha256_hex(token));
}

// The seeding tool the end-to-end suite uses, run as a separate process on
// the data folder of the running service.
class TestkitTest : public ServiceTest {
 protected:
  // Appends `--data-dir` so the tool works on the same folder as the running service. Its standard
  // output is returned and its exit status is written to `status`.
  std::string run(const std::string& args, int& status) {
    const auto command = std::string(TESTKIT_PATH) + " " + args + " --data-dir " + dir_->path().string();
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
    // Gives -1 when `popen` failed. Otherwise it gives `pclose`'s status, which is nonzero when
    // the tool exits with an error.
    status = pipe ? ::pclose(pipe) : -1;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(TestkitTest, InviteAndUserWorkAgainstTheRunningService) {
  int status = -1;
  // The tool prints the new invitation's token on standard output.
  const auto token = run(std::string("invite --email kit@x.test --first-name Kit --last-name Ode --role staff ") +
                             "--property " + kLarkspur,
                         status);
  ASSERT_EQ(status, 0);
  const auto info = get("/api/v1/invites/" + token);
  ASSERT_EQ(info.status, 200);
  EXPECT_EQ(info.body["data"]["propertyName"], "Larkspur Hotel");

  run("user --email boss@x.test --password boss-password --role admin --property " + std::string(kLarkspur), status);
  ASSERT_EQ(status, 0);
  // The running service accepts a password written by the other process.
  login("boss@x.test", "boss-password");

  // A second account with an e-mail that is already taken makes the tool fail.
  run("user --email boss@x.test --password other --role admin", status);
  EXPECT_NE(status, 0) << "a taken e-mail is refused";
  run("invite --email x@x.test --first-name X --last-name Y --role superadmin --property " + std::string(kLarkspur),
      status);
  EXPECT_NE(status, 0) << "invitations are for admin or staff";
}

}  // namespace
}  // namespace brimhale::testing
