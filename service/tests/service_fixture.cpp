/*
 * Builds the test harness shared by the service tests: a throwaway data folder, settings tuned for
 * tests, an in-process service on a background thread, and ServiceTest's HTTP helpers that turn
 * each httplib result into an Answer. SetUp makes the folder, lets a subclass adjust the settings
 * through configure, then starts the service. Each helper opens a fresh client to the bound port.
 * TearDown stops the service before it deletes the folder the service writes to.
 */
#include "service_fixture.hpp"

#include "auth/password.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brimhale-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer that
  // ends in exactly those six characters.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps remove_all from throwing inside a destructor; a failed cleanup
  // is ignored.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

config::Settings test_settings(const std::filesystem::path& data_dir) {
  config::Settings s;
  s.listen_host = "127.0.0.1";
  // Port 0 lets the operating system choose a free port; RunningService reads the real port back
  // from bind().
  s.listen_port = 0;
  s.data_dir = data_dir;
  // Minimal hashing and a zero login delay keep the many sign-ins in the tests fast.
  s.password_hash_cost = "minimal";
  s.admin_email = kAdminEmail;
  s.admin_password = kAdminPassword;
  s.login_delay_ms = 0;
  s.public_url = "http://media.test";
  return s;
}

std::vector<std::string> process_env(int port, const std::filesystem::path& data_dir) {
  // The same values as test_settings, written as environment strings for a separate process, which
  // needs a concrete port instead of 0.
  return {"BRIMHALE_LISTEN=127.0.0.1:" + std::to_string(port), "BRIMHALE_DATA_DIR=" + data_dir.string(),
          std::string("BRIMHALE_ADMIN_EMAIL=") + kAdminEmail, std::string("BRIMHALE_ADMIN_PASSWORD=") + kAdminPassword,
          "BRIMHALE_PASSWORD_HASH_COST=minimal"};
}

RunningService::RunningService(config::Settings settings, const common::Clock& clock)
    : service_(std::make_unique<app::Service>(std::move(settings), clock)) {
  // bind runs on the calling thread before run starts, so port_ is known before any client exists;
  // wait_until_ready then blocks until requests can be served.
  port_ = service_->bind();
  thread_ = std::thread([this] { service_->run(); });
  service_->wait_until_ready();
}

RunningService::~RunningService() {
  // stop must come before join, or join would wait for a run loop that never returns.
  service_->stop();
  thread_.join();
}

httplib::Client RunningService::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(10, 0);
  return c;
}

Answer to_answer(const httplib::Result& result) {
  if (!result) {
    // A transport failure records a non-fatal test failure and returns status 0 with a null body.
    ADD_FAILURE() << "request failed: " << httplib::to_string(result.error());
    return {};
  }
  // The first parse has exceptions off and only tests validity, so a body that is not JSON becomes
  // a null Json instead of throwing.
  return {result->status, Json::parse(result->body, nullptr, false).is_discarded() ? Json() : Json::parse(result->body),
          result->headers};
}

namespace {
httplib::Headers auth_headers(const std::string& token) {
  // An empty token means an anonymous request, with no Authorization header at all.
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}
}  // namespace

void ServiceTest::SetUp() {
  dir_ = std::make_unique<TempDir>();
  auto settings = test_settings(dir_->path());
  configure(settings);
  restart(settings);
}

void ServiceTest::restart(const config::Settings& settings) {
  // The old service is destroyed first, so it releases its port and data folder before the new one
  // opens them.
  running_.reset();
  running_ = std::make_unique<RunningService>(settings, clock_);
}

void ServiceTest::TearDown() {
  // The service goes before the folder, so nothing is still writing while remove_all runs.
  running_.reset();
  dir_.reset();
}

Answer ServiceTest::get(const std::string& path, const std::string& token) {
  return to_answer(running_->client().Get(path.c_str(), auth_headers(token)));
}

Answer ServiceTest::post(const std::string& path, const Json& body, const std::string& token) {
  return post_text(path, body.dump(), token);
}

Answer ServiceTest::post_text(const std::string& path, const std::string& body, const std::string& token) {
  return to_answer(running_->client().Post(path.c_str(), auth_headers(token), body, "application/json"));
}

Answer ServiceTest::send(const std::string& method, const std::string& path, const std::string& token) {
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.headers = auth_headers(token);
  return to_answer(running_->client().send(req));
}

Json ServiceTest::login(const std::string& email, const std::string& password) {
  const auto a = post("/api/v1/auth/login", {{"email", email}, {"password", password}});
  EXPECT_EQ(a.status, 200) << a.body.dump();
  // A refused sign-in has already failed the test above; value() then yields an empty object, so
  // callers read missing fields instead of throwing.
  return a.body.value("data", Json::object());
}

std::string ServiceTest::access_token(const std::string& email, const std::string& password) {
  return login(email, password).value("accessToken", "");
}

std::string ServiceTest::make_user(const std::string& email, const std::string& role,
                                   const std::optional<std::string>& property) {
  // Creates the account directly through storage, skipping the invitation flow, with a fixed
  // password that the next line uses to sign in.
  const auth::PasswordHasher hasher(auth::PasswordHasher::Cost::Minimal);
  auth::create_active_user(running_->service().storage(), hasher, {email, "Test", "User", role, property},
                           "user-password-1");
  return access_token(email, "user-password-1");
}

}  // namespace brimhale::testing
