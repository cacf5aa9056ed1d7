// The bearer, role and property-scope rules, exercised over HTTP on a router
// that declares one route per right.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "auth/tokens.hpp"
#include "common/crypto.hpp"
#include "http/access.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "service_fixture.hpp"
#include "storage/errors.hpp"
#include "test_clock.hpp"

namespace brimhale::testing {
namespace {

using http::Capability;
using http::Scope;

// Fixed current time in Unix seconds; the manual clock and every token's timestamps are set
// relative to it.
constexpr std::int64_t kNow = 1'800'000'000;
// Passed to the router as the value the {secret} path segment must equal.
constexpr const char* kPathSecret = "a-callback-secret-of-at-least-32-characters";

struct Caller {
  const char* name;
  std::optional<std::string> role;  // nullopt: no token at all
  // The property the token binds the caller to; nullopt for superadmin and for kUnbound.
  std::optional<std::string> property;
};

const Caller kSuper{"superadmin", "superadmin", std::nullopt};
const Caller kAdmin{"admin", "admin", kLarkspur};
const Caller kStaff{"staff", "staff", kLarkspur};
// A role outside the known names still operates on its own property but gets none of the admin
// rights, as the cases below expect.
const Caller kOddRole{"unknown role", "manager", kLarkspur};
const Caller kEmptyRole{"empty role", "", kLarkspur};
// An admin token with no property, refused on /admin/rooms.
const Caller kUnbound{"admin without property", "admin", std::nullopt};
const Caller kAnonymous{"no token", std::nullopt, std::nullopt};

struct Case {
  Caller caller;
  const char* method;
  const char* path;  // below the API prefix, with its query
  int status;
  const char* acted_on = nullptr;  // the property the handler saw, on success
};

// Lets gtest print a failing case as caller, method, path and expected status.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.caller.name << " " << c.method << " " << c.path << " -> " << c.status;
}

class AccessRules : public ::testing::TestWithParam<Case> {
 protected:
  // Built once for the whole suite: one server on a background thread serves every test.
  static void SetUpTestSuite() {
    common::init_crypto();
    signer_ = std::make_unique<auth::JwtSigner>("a-test-secret-that-is-long-enough-for-hs256");
    verifier_ = std::make_unique<auth::AccessTokenVerifier>(*signer_, clock_);
    router_ = std::make_unique<http::Router>(*verifier_, std::set<std::string>{kLarkspur, kWillowmere}, kPathSecret);
    // Echoes the property the access rule settled on, so cases can check which one a handler would
    // act on.
    const auto echo = [](http::Context& ctx) { return http::Reply::ok({{"propertyId", ctx.property_id}}); };
    const auto route = [&](const char* method, const char* path, Capability need, Scope scope) {
      router_->api(method, path, http::requires_role(need, scope), echo);
    };
    route("GET", "/admin/rooms", Capability::Operate, Scope::Property);
    route("POST", "/admin/rooms", Capability::Operate, Scope::Property);
    route("PATCH", "/admin/property", Capability::EditPropertySettings, Scope::Property);
    route("GET", "/admin/reports/occupancy", Capability::ReadReports, Scope::Property);
    route("GET", "/admin/staff", Capability::ManageStaff, Scope::Global);
    route("POST", "/admin/mpesa/register-c2b-urls", Capability::RegisterPaymentCallbacks, Scope::Global);
    // Guarded by the path secret instead of a role; the handler reports whether a bearer caller
    // was attached.
    router_->api("POST", "/payments/test/callback/{secret}", http::kPathSecret, [](http::Context& ctx) {
      return http::Reply::ok({{"signedIn", ctx.caller.has_value()}});
    });
    // Throws with internal detail so that FailuresKeepTheirDetailOutOfTheAnswer can check the
    // detail stays out of the reply.
    router_->api("GET", "/admin/fails", http::requires_role(Capability::Operate, Scope::Global),
                 [](http::Context&) -> http::Reply { throw std::runtime_error("disk sector 7 unreadable"); });
    router_->api("POST", "/admin/duplicates", http::requires_role(Capability::Operate, Scope::Global),
                 [](http::Context&) -> http::Reply {
                   throw storage::Error(storage::Error::Kind::Conflict, "UNIQUE constraint failed: users.email");
                 });
    server_ = std::make_unique<http::Server>(*router_, http::Cors({}), 1 << 20);
    // Port 0 lets the system pick a free port; bind returns the one chosen.
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([] { server_->run(); });
    // Tests must not start sending before the listener accepts.
    server_->wait_until_ready();
  }
  static void TearDownTestSuite() {
    // Stop and join before resetting; the server refers to the router and the router to the
    // verifier, so they are released in that order.
    server_->stop();
    thread_.join();
    server_.reset();
    router_.reset();
    verifier_.reset();
  }

  // Issued ten seconds before kNow and, by default, valid for sixty seconds after it; c.role must
  // be set.
  static std::string token_for(const Caller& c, std::int64_t expires = kNow + 60) {
    return signer_->sign({"user-1", *c.role, c.property, kNow - 10, expires});
  }
  static Answer call(const std::string& method, const std::string& path, const std::string& token) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Request req;
    req.method = method;
    req.path = std::string(http::kApiPrefix) + path;
    // An empty token sends no Authorization header at all, which is how kAnonymous is modelled.
    if (!token.empty()) req.headers.emplace("Authorization", "Bearer " + token);
    // Every non-GET request carries an empty JSON object as its body.
    if (method != "GET") req.body = "{}";
    return to_answer(client.send(req));
  }

  // The verifier is given this fixed clock, so expiry checks do not depend on wall time.
  static inline ManualClock clock_{kNow};
  static inline std::unique_ptr<auth::JwtSigner> signer_;
  static inline std::unique_ptr<auth::AccessTokenVerifier> verifier_;
  static inline std::unique_ptr<http::Router> router_;
  static inline std::unique_ptr<http::Server> server_;
  static inline std::thread thread_;
  static inline int port_ = 0;
};

TEST_P(AccessRules, AnswersAsTheRightsTableSays) {
  const auto& c = GetParam();
  const auto a = call(c.method, c.path, c.caller.role ? token_for(c.caller) : "");
  EXPECT_EQ(a.status, c.status) << a.body.dump();
  // success must be true exactly for 200 answers, and every error must carry a message.
  EXPECT_EQ(a.body["success"], c.status == 200);
  if (c.status != 200) {
    EXPECT_FALSE(a.body["error"]["message"].get<std::string>().empty());
  }
  // Only successful cases name a property; the echo shows which one the rule chose.
  if (c.acted_on) {
    EXPECT_EQ(a.body["data"]["propertyId"], c.acted_on);
  }
}

// Superadmin must name the property in the query: none or an empty value is 400, and an id outside
// the router's two known properties is 404; other roles are held to the property in their token.
INSTANTIATE_TEST_SUITE_P(
    CallersAndCalls, AccessRules,
    ::testing::Values(
        // Everyone signed in operates on a property...
        Case{kSuper, "GET", "/admin/rooms?propertyId=d7f2c9a4-8e31-4b7a-9f2e-222222222222", 200, kWillowmere},
        Case{kAdmin, "GET", "/admin/rooms", 200, kLarkspur}, Case{kStaff, "POST", "/admin/rooms", 200, kLarkspur},
        Case{kOddRole, "GET", "/admin/rooms", 200, kLarkspur}, Case{kEmptyRole, "GET", "/admin/rooms", 200, kLarkspur},
        // ...only their own, unless superadmin.
        Case{kAdmin, "GET", "/admin/rooms?propertyId=b3ac1eab-5b2d-4e2a-9c1a-111111111111", 200, kLarkspur},
        Case{kAdmin, "GET", "/admin/rooms?propertyId=d7f2c9a4-8e31-4b7a-9f2e-222222222222", 403},
        Case{kStaff, "POST", "/admin/rooms?propertyId=d7f2c9a4-8e31-4b7a-9f2e-222222222222", 403},
        Case{kUnbound, "GET", "/admin/rooms", 403}, Case{kSuper, "GET", "/admin/rooms", 400},
        Case{kSuper, "GET", "/admin/rooms?propertyId=", 400},
        Case{kSuper, "GET", "/admin/rooms?propertyId=00000000-0000-0000-0000-000000000000", 404},
        // Property settings and reports: not for staff or lesser roles.
        Case{kSuper, "PATCH", "/admin/property?propertyId=b3ac1eab-5b2d-4e2a-9c1a-111111111111", 200, kLarkspur},
        Case{kAdmin, "PATCH", "/admin/property", 200, kLarkspur}, Case{kStaff, "PATCH", "/admin/property", 403},
        Case{kOddRole, "PATCH", "/admin/property", 403},
        Case{kAdmin, "GET", "/admin/reports/occupancy", 200, kLarkspur},
        Case{kStaff, "GET", "/admin/reports/occupancy", 403}, Case{kEmptyRole, "GET", "/admin/reports/occupancy", 403},
        // Staff accounts and payment callbacks: superadmin only, no property needed.
        Case{kSuper, "GET", "/admin/staff", 200}, Case{kAdmin, "GET", "/admin/staff", 403},
        Case{kStaff, "GET", "/admin/staff", 403}, Case{kSuper, "POST", "/admin/mpesa/register-c2b-urls", 200},
        Case{kAdmin, "POST", "/admin/mpesa/register-c2b-urls", 403},
        // No token at all.
        Case{kAnonymous, "GET", "/admin/rooms", 401}, Case{kAnonymous, "GET", "/admin/staff", 401}));

TEST_F(AccessRules, BadOrExpiredTokensAre401) {
  const auto good = token_for(kAdmin);
  const auto tampered_payload = [&] {
    const auto first = good.find('.');
    const auto second = good.find('.', first + 1);
    const auto forged = common::base64url_encode(R"({"sub":"user-1","role":"superadmin","exp":1900000000})");
    // Keeps the original header and signature around a new payload, so only the signature check
    // can catch it.
    return good.substr(0, first + 1) + forged + good.substr(second);
  }();
  const auth::JwtSigner other("another-secret-that-is-long-enough-for-hs256");
  const auto unsigned_token = common::base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." +
                              common::base64url_encode(R"({"sub":"user-1","role":"superadmin","exp":1900000000})") +
                              ".";
  // In order: expiring exactly at kNow, expiring a second earlier, payload swapped without
  // re-signing, signed with another secret, unsigned with alg none, not a JWT, and a signature
  // with one extra character.
  for (const auto& token : {token_for(kAdmin, kNow), token_for(kAdmin, kNow - 1), tampered_payload,
                            other.sign({"user-1", "admin", std::string(kLarkspur), kNow, kNow + 60}), unsigned_token,
                            std::string("not-a-jwt"), good + "x"}) {
    const auto a = call("GET", "/admin/rooms", token);
    EXPECT_EQ(a.status, 401) << token;
    EXPECT_EQ(a.body["success"], false);
  }
  // The untouched token still passing shows that the refusals come from each token's flaw and not
  // from the route.
  EXPECT_EQ(call("GET", "/admin/rooms", good).status, 200);
}

TEST_F(AccessRules, AuthorizationWithoutBearerSchemeIs401) {
  httplib::Client client("127.0.0.1", port_);
  // The same valid token under the Basic scheme is not read as a bearer token.
  const auto res = client.Get("/api/v1/admin/rooms", {{"Authorization", "Basic " + token_for(kAdmin)}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
}

TEST_F(AccessRules, SecretAddressAdmitsOnlyTheServiceSecret) {
  const std::string secret = kPathSecret;
  const auto callback = [](const std::string& tail, const std::string& token = "") {
    return call("POST", "/payments/test/callback/" + tail, token);
  };
  const auto admitted = callback(secret);
  EXPECT_EQ(admitted.status, 200) << "no token needed";
  EXPECT_EQ(admitted.body["data"]["signedIn"], false);
  EXPECT_EQ(callback("a%2Dcallback%2Dsecret-of-at-least-32-characters").status, 200) << "compared once decoded";
  // Near misses (one character short, one extra, the first letter's case changed), an unrelated
  // word and an encoded NUL all get the same 404 as an unknown address.
  for (const auto& wrong : {secret.substr(0, secret.size() - 1), secret + "x", "A" + secret.substr(1),
                            std::string("made-up"), std::string("%00")}) {
    const auto a = callback(wrong);
    EXPECT_EQ(a.status, 404) << wrong;
    EXPECT_EQ(a.body["error"]["message"], "No such endpoint.") << "answered like an unknown address";
  }
  // A valid bearer token is no stand-in for the secret.
  EXPECT_EQ(callback("not-the-secret", token_for(kSuper)).status, 404);
}

// The logged path shows the route pattern rather than the segment, whether or not the secret
// matched.
TEST_F(AccessRules, SecretPathParametersAreMaskedForTheLog) {
  for (const auto& [path, logged] :
       {std::pair{std::string("/payments/test/callback/") + kPathSecret, "/payments/test/callback/{secret}"},
        std::pair{std::string("/payments/test/callback/wrong-guess"), "/payments/test/callback/{secret}"}}) {
    http::Request req;
    req.method = "POST";
    req.path = std::string(http::kApiPrefix) + path;
    // dispatch is called directly, with no network, to read the log_path it reports.
    const auto out = router_->dispatch(req);
    EXPECT_EQ(out.log_path, std::string(http::kApiPrefix) + logged);
  }
}

TEST_F(AccessRules, FailuresKeepTheirDetailOutOfTheAnswer) {
  const auto failed = call("GET", "/admin/fails", token_for(kStaff));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body["success"], false);
  EXPECT_EQ(failed.body["error"]["code"], "INTERNAL_ERROR");
  // The thrown message must not leak, so a word from it is searched for across the whole body.
  EXPECT_EQ(failed.body.dump().find("sector"), std::string::npos);

  const auto conflict = call("POST", "/admin/duplicates", token_for(kStaff));
  EXPECT_EQ(conflict.status, 409);
  // A storage conflict maps to 409, still without the database's constraint text.
  EXPECT_EQ(conflict.body.dump().find("UNIQUE"), std::string::npos);
}

TEST(CallbackSecret, TooShortASecretIsRefused) {
  TempDir dir;
  auto settings = test_settings(dir.path());
  // Constructing the Service with a callback secret this short throws std::runtime_error.
  settings.callback_secret = "short";
  EXPECT_THROW(app::Service{settings}, std::runtime_error);
}

}  // namespace
}  // namespace brimhale::testing
