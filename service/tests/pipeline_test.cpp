// The request pipeline without sockets: assembly, the multipart form, CORS,
// the router and the access-log line, as the server runs them per request.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/pipeline.hpp"

namespace brimhale::testing {
namespace {

using http::Json;
using http::Reply;

// The one origin the fixture's Cors allows; a request carrying it gets this value echoed in
// Access-Control-Allow-Origin, while any other origin gets no such header (checked below).
constexpr const char* kOrigin = "http://console.test";
// Passed to the router as its third argument and also sent as the last path segment of the hooks
// route, where the log test expects it to show only as "{secret}".
constexpr const char* kSecret = "a-callback-secret-of-at-least-32-characters";

// Token verifier for the tests: only the literal token "good" is accepted, as caller user-7 with
// role "superadmin"; every other token yields nullopt, so the caller is anonymous.
class OneToken final : public http::TokenVerifier {
 public:
  std::optional<http::Caller> verify(const std::string& token) const override {
    if (token != "good") return std::nullopt;
    return http::Caller{"user-7", "superadmin", std::nullopt};
  }
};

// Fixture holding one router, CORS setup and pipeline. Members are built in declaration order, so
// tokens_ exists before router_ takes it and lines_ exists before pipeline_'s log sink can append
// to it.
class Pipeline : public ::testing::Test {
 protected:
  // Routes are registered without a prefix, but the tests reach them as /api/v1/..., e.g.
  // /api/v1/things/x for "/things/{id}".
  Pipeline() : router_(tokens_, {}, kSecret), cors_({kOrigin}) {
    // Echoes the decoded id, the method the handler saw and the q parameter, so the tests can
    // check decoding, HEAD handling and query parsing.
    router_.api("GET", "/things/{id}", http::kPublic, [](http::Context& ctx) {
      return Reply::ok({{"id", ctx.param("id")}, {"method", ctx.request.method}, {"q", ctx.query("q").value_or("")}});
    });
    // Needs the Operate capability in global scope; without a token the request ends in 401 (see
    // the log test).
    router_.api("GET", "/mine", http::requires_role(http::Capability::Operate, http::Scope::Global),
                [](http::Context& ctx) {
                  return Reply::ok({{"user", ctx.caller->user_id}});
                });
    // Guarded by kPathSecret; sent with kSecret as the segment, it answers 200.
    router_.api("POST", "/hooks/{secret}", http::kPathSecret, [](http::Context&) { return Reply::ok({}); });
    router_.api("POST", "/forms", http::kPublic, [](http::Context& ctx) {
      Json names = Json::array();
      // Each parsed file becomes "field name:content", e.g. "file:PNGDATA" for the form below.
      for (const auto& f : ctx.request.files) names.push_back(f.name + ":" + std::string(f.content));
      return Reply::ok({{"files", names}, {"body", ctx.request.body}});
    });
    // Sets its own wildcard grant, which the CORS test expects the pipeline to keep instead of
    // overwriting it with the origin.
    router_.api("GET", "/granted", http::kPublic, [](http::Context&) {
      auto r = Reply::ok({});
      r.headers.emplace_back("Access-Control-Allow-Origin", "*");
      return r;
    });
  }

  Reply run(http::Incoming in) {
    auto req = http::assemble_request(std::move(in), {"10.0.0.1"});
    return pipeline_.answer(req, http::Pipeline::Clock::now());
  }
  // Parses the reply body as JSON and returns its "data" member; nlohmann throws if the body is
  // not JSON.
  static Json data(const Reply& r) { return Json::parse(r.body)["data"]; }
  // Returns the value of the first header whose name matches exactly (case-sensitive), or nullopt
  // if there is none.
  static std::optional<std::string> header(const Reply& r, const std::string& name) {
    for (const auto& [k, v] : r.headers) {
      if (k == name) return v;
    }
    return std::nullopt;
  }

  OneToken tokens_;
  http::Router router_;
  http::Cors cors_;
  // Every access-log line the pipeline emits, in order.
  std::vector<std::string> lines_;
  http::Pipeline pipeline_{router_, cors_, [this](const std::string& line) { lines_.push_back(line); }};
};

TEST_F(Pipeline, AssemblesThePathQueryAndTheClientBehindTrustedProxies) {
  struct Case {
    const char* peer;
    http::Headers headers;
    const char* client;
  };
  const Case cases[] = {
      {"10.0.0.1", {{"X-Forwarded-For", "203.0.113.9"}}, "203.0.113.9"},
      // A header sent twice is one list, read from the right.
      {"10.0.0.1", {{"x-forwarded-for", "198.51.100.1"}, {"X-Forwarded-For", "203.0.113.9"}}, "203.0.113.9"},
      // An untrusted peer names nobody but itself.
      {"192.0.2.5", {{"X-Forwarded-For", "203.0.113.9"}}, "192.0.2.5"},
  };
  // The same URL in each case: the path keeps its percent escapes, the query is decoded with "+"
  // as a space, and "z" without "=" gets an empty value.
  for (const auto& c : cases) {
    const auto req =
        http::assemble_request({"GET", "/api/v1/things/a%20b?q=x+y&z", c.headers, "body", c.peer}, {"10.0.0.1"});
    EXPECT_EQ(req.path, "/api/v1/things/a%20b");
    EXPECT_EQ(req.query, (std::vector<std::pair<std::string, std::string>>{{"q", "x y"}, {"z", ""}}));
    EXPECT_EQ(req.client_address, c.client) << c.peer;
    EXPECT_EQ(req.body, "body");
  }
}

TEST_F(Pipeline, RoutesWithDecodedParametersAndAnswersHeadAsGet) {
  // %2F decodes to "/" only inside the matched parameter, so "a%2Fb%20c" stays one segment and
  // arrives as id "a/b c".
  auto got = run({"GET", "/api/v1/things/a%2Fb%20c?q=1", {}, "", "192.0.2.5"});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(data(got)["id"], "a/b c");
  // HEAD is served by the GET route and the handler sees "GET", but the log line still records
  // HEAD.
  auto head = run({"HEAD", "/api/v1/things/x", {}, "", "192.0.2.5"});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(data(head)["method"], "GET");
  // A bad escape in a path parameter reaches no route.
  EXPECT_EQ(run({"GET", "/api/v1/things/%zz", {}, "", "192.0.2.5"}).status, 404);
  // The 404 also logs, so three requests give three lines.
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_TRUE(lines_[1].starts_with("HEAD /api/v1/things/x 200 ")) << lines_[1];
}

TEST_F(Pipeline, TheLogLineMasksSecretsAndNamesTheUser) {
  // The log keeps the route pattern instead of the secret segment and drops the "?q=1" query.
  run({"POST", "/api/v1/hooks/" + std::string(kSecret) + "?q=1", {}, "{}", "192.0.2.5"});
  // A valid token puts user=user-7 at the end of the line; the propertyId query is dropped from
  // the logged path.
  run({"GET", "/api/v1/mine?propertyId=x", {{"Authorization", "Bearer good"}}, "", "192.0.2.5"});
  run({"GET", "/api/v1/mine", {}, "", "192.0.2.5"});
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_TRUE(lines_[0].starts_with("POST /api/v1/hooks/{secret} 200 ")) << lines_[0];
  EXPECT_TRUE(lines_[0].ends_with(" user=-")) << lines_[0];
  EXPECT_TRUE(lines_[1].starts_with("GET /api/v1/mine 200 ")) << lines_[1];
  EXPECT_TRUE(lines_[1].ends_with(" user=user-7")) << lines_[1];
  EXPECT_TRUE(lines_[2].starts_with("GET /api/v1/mine 401 ")) << lines_[2];
  // Line format is method, path, status, duration in ms to one decimal, then user=; 1.26 rounds to
  // "1.3ms", and an empty user prints as "-".
  EXPECT_EQ(http::access_log_line("GET", "/p", 204, 1.26, ""), "GET /p 204 1.3ms user=-");
}

TEST_F(Pipeline, AMultipartBodyBecomesFilesAndAMalformedOneIs400) {
  const http::Headers form{{"Content-Type", "multipart/form-data; boundary=XyZ"}};
  // One part for field "file" (filename a.png) holding PNGDATA, then the closing "--XyZ--"
  // delimiter.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
      "Content-Type: image/png\r\n\r\nPNGDATA\r\n--XyZ--\r\n";
  const auto ok = run({"POST", "/api/v1/forms", form, body, "192.0.2.5"});
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(data(ok)["files"], Json::array({"file:PNGDATA"}));
  // Once parsed into files, the request body reaches the handler empty.
  EXPECT_EQ(data(ok)["body"], "");
  // The body has no XyZ delimiter, so parsing fails and the pipeline answers 400 with code
  // BAD_REQUEST before the handler runs.
  const auto bad = run({"POST", "/api/v1/forms", form, "no boundary in here", "192.0.2.5"});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(Json::parse(bad.body)["error"]["code"], "BAD_REQUEST");
}

TEST_F(Pipeline, GrantsAllowedOriginsAnswersPreflightsAndKeepsAHandlersOwnGrant) {
  const auto granted = run({"GET", "/api/v1/things/x", {{"Origin", kOrigin}}, "", "192.0.2.5"});
  EXPECT_EQ(header(granted, "Access-Control-Allow-Origin"), kOrigin);
  const auto other = run({"GET", "/api/v1/things/x", {{"Origin", "http://elsewhere.test"}}, "", "192.0.2.5"});
  EXPECT_FALSE(header(other, "Access-Control-Allow-Origin"));
  const auto own = run({"GET", "/api/v1/granted", {{"Origin", kOrigin}}, "", "192.0.2.5"});
  EXPECT_EQ(header(own, "Access-Control-Allow-Origin"), "*");
  // A preflight to /mine gets 204 with the grant even though it carries no token and /mine only
  // has a GET route.
  const auto preflight = run(
      {"OPTIONS", "/api/v1/mine", {{"Origin", kOrigin}, {"Access-Control-Request-Method", "GET"}}, "", "192.0.2.5"});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), kOrigin);
}

TEST_F(Pipeline, ARefusalOfTheServerGetsTheGrantAndALogLine) {
  // refused() covers replies the server makes on its own, outside routing: it adds the CORS grant
  // to the reply in place and writes one log line.
  auto reply = Reply::error(413, "PAYLOAD_TOO_LARGE", "The request body is too large.");
  pipeline_.refused(reply, "POST", "/api/v1/forms?x=1", {{"Origin", kOrigin}}, http::Pipeline::Clock::now());
  EXPECT_EQ(header(reply, "Access-Control-Allow-Origin"), kOrigin);
  ASSERT_EQ(lines_.size(), 1u);
  // As with routed requests, the query "?x=1" is left out of the logged path.
  EXPECT_TRUE(lines_[0].starts_with("POST /api/v1/forms 413 ")) << lines_[0];
}

}  // namespace
}  // namespace brimhale::testing
