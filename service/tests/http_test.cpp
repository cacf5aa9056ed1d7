// The envelope, statuses, CORS and the handling of unreadable bodies, against
// the real service.
#include "invites/invitations.hpp"
#include "service_fixture.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

using HttpTest = ServiceTest;

// An unknown path gets 404 with code NOT_FOUND, and a known path asked with the wrong method
// (login taken by GET) gets 405; both keep success false in the JSON envelope, so a client can
// read every failure the same way.
TEST_F(HttpTest, UnknownPathAndWrongMethodAnswerInTheEnvelope) {
  const auto missing = get("/api/v1/nothing-here");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body["success"], false);
  EXPECT_EQ(missing.body["error"]["code"], "NOT_FOUND");

  const auto wrong_method = get("/api/v1/auth/login");
  EXPECT_EQ(wrong_method.status, 405);
  EXPECT_EQ(wrong_method.body["success"], false);
}

TEST_F(HttpTest, BodyBeyondTheLimitIs413InTheEnvelope) {
  // The body is sized from the running service's own upload_limit plus 200 KiB, so it still
  // overshoots if that setting changes; the 413 is expected even on login, a plain JSON route.
  const std::string huge(static_cast<size_t>(running_->service().settings().upload_limit) + 200 * 1024, 'x');
  const auto a = post_text("/api/v1/auth/login", huge);
  EXPECT_EQ(a.status, 413);
  EXPECT_EQ(a.body["success"], false);
  EXPECT_EQ(a.body["error"]["code"], "PAYLOAD_TOO_LARGE");
}

// One body the service cannot accept: the route it goes to, the raw text sent, and a fragment the
// error message must contain.
struct BadBody {
  const char* path;
  const char* body;
  const char* named;  // what the message must mention
};

// Printing path and body lets gtest name the failing case in its output.
std::ostream& operator<<(std::ostream& os, const BadBody& b) {
  return os << b.path << " " << b.body;
}

class UnreadableBodies : public ServiceTest, public ::testing::WithParamInterface<BadBody> {};

// A real invitation is created for every case, so accept bodies can carry a live token and each
// case, login ones included, can show afterwards that nothing was stored. The message check is a
// substring search, so "at least 10" need only appear somewhere in the message.
TEST_P(UnreadableBodies, Are400WithAMessageNamingTheProblem) {
  const auto invitee = auth::NewUser{"new@larkspur.test", "Nia", "Otieno", "staff", std::string(kLarkspur)};
  const auto invite = invites::create_invitation(running_->service().storage(), invitee, 3600, clock_.now());
  std::string body = GetParam().body;
  // Only the first "$TOKEN" is replaced, and 6 is that placeholder's length.
  if (auto at = body.find("$TOKEN"); at != std::string::npos) body.replace(at, 6, invite.token);

  const auto a = post_text(GetParam().path, body);
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_EQ(a.body["success"], false);
  const auto message = a.body["error"]["message"].get<std::string>();
  EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;

  // Nothing was stored: the invitation is still open and its account inactive.
  EXPECT_EQ(get("/api/v1/invites/" + invite.token).status, 200);
  // Reading the user straight from storage shows the account as it is kept. A refused accept must
  // leave it inactive and with a password_hash that tests false.
  const auto user =
      running_->service().storage().query([&](storage::Session& s) { return s.users().find_by_id(invite.user_id); });
  EXPECT_FALSE(user->active);
  EXPECT_FALSE(user->password_hash);
}

// The cases cover cut-off and empty JSON, an array at the top level, and fields that are of the
// wrong type, missing or null. They also cover the accept rules: passwords that differ, a password
// shorter than 10 characters ("short" is 5), and a missing token.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableBodies,
    ::testing::Values(
        BadBody{"/api/v1/auth/login", "{\"email\": \"a@b.test\", ", "JSON"}, BadBody{"/api/v1/auth/login", "", "JSON"},
        BadBody{"/api/v1/auth/login", "[\"a@b.test\", \"pw\"]", "object"},
        BadBody{"/api/v1/auth/login", "{\"email\": 42, \"password\": \"x\"}", "email"},
        BadBody{"/api/v1/auth/login", "{\"email\": \"a@b.test\"}", "password"},
        BadBody{"/api/v1/auth/login", "{\"email\": \"a@b.test\", \"password\": null}", "password"},
        BadBody{"/api/v1/auth/refresh", "{\"refreshToken\": [1]}", "refreshToken"},
        BadBody{"/api/v1/invites/accept", "{\"token\": \"$TOKEN\", \"password\": ", "JSON"},
        BadBody{"/api/v1/invites/accept",
                "{\"token\": \"$TOKEN\", \"password\": 1234567890, \"confirmPassword\": 1234567890}", "password"},
        BadBody{"/api/v1/invites/accept",
                "{\"token\": \"$TOKEN\", \"password\": \"long-enough-pw\", \"confirmPassword\": true}",
                "confirmPassword"},
        BadBody{"/api/v1/invites/accept",
                "{\"token\": \"$TOKEN\", \"password\": \"long-enough-pw\", "
                "\"confirmPassword\": \"long-enough-pX\"}",
                "do not match"},
        BadBody{"/api/v1/invites/accept",
                "{\"token\": \"$TOKEN\", \"password\": \"short\", \"confirmPassword\": \"short\"}", "at least 10"},
        BadBody{"/api/v1/invites/accept", "{\"password\": \"long-enough-pw\", \"confirmPassword\": \"long-enough-pw\"}",
                "token"}));

// One preflight: the origin, the requested method, and the comma-separated headers asked for. An
// empty string leaves that header out. The last field says whether the service should grant it.
struct Preflight {
  const char* origin;
  const char* method;
  const char* headers;
  bool admitted;
};

std::ostream& operator<<(std::ostream& os, const Preflight& p) {
  return os << p.origin << " " << p.method << " [" << p.headers << "]";
}

class CorsPreflight : public ServiceTest, public ::testing::WithParamInterface<Preflight> {};

// An admitted preflight must get 204 with its own origin echoed back and the fixed method and
// header lists. A refused one gets 403 and no grant headers at all.
TEST_P(CorsPreflight, AdmitsOnlyTheConsoleOriginsMethodsAndHeaders) {
  const auto& p = GetParam();
  httplib::Headers headers{{"Origin", p.origin}, {"Access-Control-Request-Method", p.method}};
  // `*p.headers` is false for the empty string, so Access-Control-Request-Headers is sent only
  // when a case names headers.
  if (*p.headers) headers.emplace("Access-Control-Request-Headers", p.headers);
  const auto res = running_->client().Options("/api/v1/admin/media/upload", headers);
  ASSERT_TRUE(res);
  if (p.admitted) {
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), p.origin);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PATCH, DELETE");
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
  } else {
    EXPECT_EQ(res->status, 403);
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Methods"));
  }
}

// Header names match regardless of case ("authorization, content-type" is admitted), and the port
// must match exactly (5174 is refused where 5173 is allowed). The literal "null" origin is
// refused, and PUT is outside the method list. One unlisted header (x-requested-with) refuses the
// whole request even beside an allowed one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorsPreflight,
    ::testing::Values(Preflight{"brimhale://localhost", "POST", "authorization, content-type", true},
                      Preflight{"http://localhost:5173", "PATCH", "Content-Type", true},
                      Preflight{"http://localhost:5173", "DELETE", "", true},
                      Preflight{"brimhale://localhost", "GET", "Authorization", true},
                      Preflight{"http://evil.test", "GET", "authorization", false},
                      Preflight{"http://localhost:5174", "GET", "", false}, Preflight{"null", "GET", "", false},
                      Preflight{"brimhale://localhost", "PUT", "", false},
                      Preflight{"brimhale://localhost", "POST", "authorization, x-requested-with", false}));

// Ordinary answers carry Access-Control-Allow-Origin for an allowed origin, even on a 404. For any
// other origin they leave it out but still answer.
TEST_F(HttpTest, AnswersCarryTheOriginGrantOnlyForAllowedOrigins) {
  auto client = running_->client();
  const auto allowed = client.Get("/api/v1/nothing-here", {{"Origin", "brimhale://localhost"}});
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "brimhale://localhost");

  const auto refused = client.Post("/api/v1/auth/login", {{"Origin", "http://evil.test"}}, "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));
}

class CorsSetting : public ServiceTest {
 protected:
  // Replaces the allowed origins with a single entry, so the default origins used above are no
  // longer in the list.
  void configure(config::Settings& s) override { s.allowed_origins = {"http://console.test"}; }
};

TEST_F(CorsSetting, OriginsComeFromTheSetting) {
  auto client = running_->client();
  const auto ask = [&](const char* origin) {
    return client.Options("/api/v1/auth/login", {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
  };
  EXPECT_EQ(ask("http://console.test")->status, 204);
  EXPECT_EQ(ask("brimhale://localhost")->status, 403);
}

}  // namespace
}  // namespace brimhale::testing
