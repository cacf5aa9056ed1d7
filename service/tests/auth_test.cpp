#include "common/crypto.hpp"
#include "service_fixture.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

Json claims_of(const std::string& token) {
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  const auto payload = common::base64url_decode(token.substr(first + 1, second - first - 1));
  return payload ? Json::parse(*payload) : Json();
}

class AuthTest : public ServiceTest {
 protected:
  Answer refresh(const std::string& token) { return post("/api/v1/auth/refresh", {{"refreshToken", token}}); }
  void deactivate(const std::string& email) {
    running_->service().storage().change([&](storage::Session& s) {
      auto user = s.users().find_by_email(email);
      s.users().set_password(user->id, *user->password_hash, false);
    });
  }
};

TEST_F(AuthTest, LoginAnswersTokenPairWithClaims) {
  make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
  const auto pair = login("Desk@Larkspur.test ", "user-password-1");
  ASSERT_TRUE(pair.contains("refreshToken"));
  const auto claims = claims_of(pair["accessToken"]);
  EXPECT_EQ(claims["role"], "staff");
  EXPECT_EQ(claims["propertyId"], kLarkspur);
  EXPECT_TRUE(claims["sub"].is_string());
  EXPECT_GT(claims["exp"].get<std::int64_t>(), claims["iat"].get<std::int64_t>());

  const auto super = claims_of(access_token(kAdminEmail, kAdminPassword));
  EXPECT_EQ(super["role"], "superadmin");
  EXPECT_FALSE(super.contains("propertyId"));
}

TEST_F(AuthTest, UnknownEmailAndWrongPasswordGetTheSameRefusal) {
  const auto wrong = post("/api/v1/auth/login", {{"email", kAdminEmail}, {"password", "not-it"}});
  const auto unknown = post("/api/v1/auth/login", {{"email", "nobody@x.test"}, {"password", "not-it"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.body["success"], false);
  EXPECT_EQ(wrong.body["error"], unknown.body["error"]);
}

TEST_F(AuthTest, RefreshRotatesThePair) {
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto renewed = refresh(first["refreshToken"]);
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(renewed.body["success"], true);
  const auto second = renewed.body["data"];
  EXPECT_NE(second["refreshToken"], first["refreshToken"]);
  EXPECT_EQ(claims_of(second["accessToken"])["role"], "superadmin");
  // The successor renews in turn.
  EXPECT_EQ(refresh(second["refreshToken"]).status, 200);
}

TEST_F(AuthTest, ReusedRefreshTokenRevokesItsWholeFamily) {
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto other_session = login(kAdminEmail, kAdminPassword);
  const auto second = refresh(first["refreshToken"]).body["data"];

  const auto reuse = refresh(first["refreshToken"]);
  EXPECT_EQ(reuse.status, 401);
  EXPECT_EQ(reuse.body["success"], false);
  // The thief's replay also ends the legitimate successor...
  EXPECT_EQ(refresh(second["refreshToken"]).status, 401);
  // ...but not an unrelated sign-in.
  EXPECT_EQ(refresh(other_session["refreshToken"]).status, 200);
}

TEST_F(AuthTest, UnknownRefreshTokenIsRefused) {
  EXPECT_EQ(refresh("made-up").status, 401);
  EXPECT_EQ(post("/api/v1/auth/refresh", Json::object()).status, 400);
}

TEST_F(AuthTest, DeactivatedUserCannotSignInOrRenew) {
  make_user("gone@larkspur.test", "admin", std::string(kLarkspur));
  const auto pair = login("gone@larkspur.test", "user-password-1");
  deactivate("gone@larkspur.test");
  const auto again = post("/api/v1/auth/login", {{"email", "gone@larkspur.test"}, {"password", "user-password-1"}});
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.body["success"], false);
  EXPECT_EQ(refresh(pair["refreshToken"]).status, 401);
}

TEST_F(AuthTest, RefreshTokenIsRefusedFromItsExpiry) {
  auto settings = test_settings(dir_->path());
  settings.refresh_token_ttl = 60;
  restart(settings);
  const auto expiring = login(kAdminEmail, kAdminPassword);
  const auto renewable = login(kAdminEmail, kAdminPassword);
  clock_.advance(59);
  EXPECT_EQ(refresh(renewable["refreshToken"]).status, 200) << "a second before its expiry";
  clock_.advance(1);
  EXPECT_EQ(refresh(expiring["refreshToken"]).status, 401) << "at its expiry";

  // A later start drops it; a live one stays.
  restart(test_settings(dir_->path()));
  const auto live = login(kAdminEmail, kAdminPassword);
  restart(test_settings(dir_->path()));
  const auto stored = [&](const Json& token) {
    return running_->service().storage().query(
        [&](storage::Session& s) { return s.refresh_tokens().find(common::sha256_hex(token.get<std::string>())); });
  };
  EXPECT_FALSE(stored(expiring["refreshToken"]));
  EXPECT_TRUE(stored(live["refreshToken"]));
}

TEST_F(AuthTest, AccessTokenIsRefusedFromItsExpiry) {
  auto settings = test_settings(dir_->path());
  settings.access_token_ttl = 30;
  restart(settings);
  const auto token = access_token(kAdminEmail, kAdminPassword);
  const auto upload_with = [&] {
    return post(std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur, Json::object(), token).status;
  };
  clock_.advance(29);
  EXPECT_EQ(upload_with(), 400) << "signed in, but no file sent";
  clock_.advance(1);
  EXPECT_EQ(upload_with(), 401);
}

TEST_F(AuthTest, SigningSecretIsKeptAcrossRestarts) {
  const auto token = access_token(kAdminEmail, kAdminPassword);
  const auto upload_with = [&](const std::string& t) {
    return post(std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur, Json::object(), t).status;
  };
  ASSERT_EQ(upload_with(token), 400) << "signed in, but no file sent";
  restart(test_settings(dir_->path()));
  EXPECT_EQ(upload_with(token), 400);

  // A configured secret replaces the kept one, and old tokens stop working.
  auto settings = test_settings(dir_->path());
  settings.jwt_secret = std::string(40, 'k');
  restart(settings);
  EXPECT_EQ(upload_with(token), 401);
}

TEST(SigningSecret, TooShortASecretIsRefused) {
  TempDir dir;
  auto settings = test_settings(dir.path());
  settings.jwt_secret = "short";
  EXPECT_THROW(app::Service{settings}, std::runtime_error);
}

class ThrottleTest : public ServiceTest {
 protected:
  void configure(config::Settings& s) override {
    s.login_slow_after = 2;
    s.login_delay_ms = 200;
    s.login_lock_after = 3;
    s.login_address_lock_after = 6;
    s.login_lock_seconds = 2;
  }
  Answer attempt(const std::string& email, const std::string& password) {
    return post("/api/v1/auth/login", {{"email", email}, {"password", password}});
  }
};

TEST_F(ThrottleTest, RepeatedFailuresAreSlowedThenRefusedForAWhile) {
  using std::chrono::milliseconds;
  EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 401);
  EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 401);
  EXPECT_TRUE(clock_.take_waits().empty()) << "the first failures are not slowed";
  EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 401);
  EXPECT_EQ(clock_.take_waits(), std::vector<milliseconds>{milliseconds(200)});

  // Locked now: even the right password is refused, with a clear message.
  const auto locked = attempt(kAdminEmail, kAdminPassword);
  EXPECT_EQ(locked.status, 429);
  EXPECT_NE(locked.body["error"]["message"].get<std::string>().find("Try again"), std::string::npos);
  EXPECT_EQ(locked.headers.find("Retry-After")->second, "2");

  clock_.advance(1);
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 429) << "a second before the lock ends";
  clock_.advance(1);
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 200);
}

TEST_F(ThrottleTest, OneAddressTryingManyAccountsIsRefused) {
  for (int i = 0; i < 6; ++i) EXPECT_EQ(attempt("user" + std::to_string(i) + "@x.test", "wrong").status, 401);
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 429);
}

}  // namespace
}  // namespace brimhale::testing
