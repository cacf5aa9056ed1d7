/*
 * These tests check sign-in and token handling over HTTP. A login returns an access and refresh
 * token pair. The access token's claims are read by base64url-decoding its middle segment. A
 * refresh rotates the pair within a family. Reusing an old refresh token after the grace time ends
 * that whole family. Expiry, keeping the signing secret across restarts, and the Authorization
 * scheme are checked against a fake clock that the fixture advances. The later suites set the
 * login throttle through configure overrides and send sign-ins in parallel from threads held at a
 * std::latch. They count how many wrong passwords are really checked and read the Retry-After and
 * message that a lock gives back.
 */
#include <atomic>
#include <latch>
#include <set>

#include "common/crypto.hpp"
#include "service_fixture.hpp"
#include "storage/storage.hpp"

namespace brimhale::testing {
namespace {

// The JWT's payload is the text between its first and second dots. It is base64url-decoded and
// parsed. If decoding fails, an empty Json is returned, so the checks on its claims fail instead
// of throwing.
Json claims_of(const std::string& token) {
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  const auto payload = common::base64url_decode(token.substr(first + 1, second - first - 1));
  return payload ? Json::parse(*payload) : Json();
}

class AuthTest : public ServiceTest {
 protected:
  // The refresh endpoint takes the token in the body under refreshToken and needs no Authorization
  // header.
  Answer refresh(const std::string& token) { return post("/api/v1/auth/refresh", {{"refreshToken", token}}); }
  // The test deactivates a user directly in storage, without the admin API. It rewrites the user's
  // existing password hash unchanged and passes false as the third argument. The test below
  // depends on this leaving the account unable to sign in.
  void deactivate(const std::string& email) {
    running_->service().storage().change([&](storage::Session& s) {
      auto user = s.users().find_by_email(email);
      s.users().set_password(user->id, *user->password_hash, false);
    });
  }
};

TEST_F(AuthTest, LoginAnswersTokenPairWithClaims) {
  make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
  // The stored e-mail is lower-case with no spaces. Signing in with mixed case and a trailing
  // space still works, so login must trim and fold the e-mail before looking it up.
  const auto pair = login("Desk@Larkspur.test ", "user-password-1");
  ASSERT_TRUE(pair.contains("refreshToken"));
  const auto claims = claims_of(pair["accessToken"]);
  EXPECT_EQ(claims["role"], "staff");
  EXPECT_EQ(claims["propertyId"], kLarkspur);
  EXPECT_TRUE(claims["sub"].is_string());
  // exp must be later than iat, so the token has a positive lifetime.
  EXPECT_GT(claims["exp"].get<std::int64_t>(), claims["iat"].get<std::int64_t>());

  const auto super = claims_of(access_token(kAdminEmail, kAdminPassword));
  EXPECT_EQ(super["role"], "superadmin");
  // A superadmin is not tied to one property, so its token has no propertyId claim at all, not
  // even a null one.
  EXPECT_FALSE(super.contains("propertyId"));
}

TEST_F(AuthTest, UnknownEmailAndWrongPasswordGetTheSameRefusal) {
  const auto wrong = post("/api/v1/auth/login", {{"email", kAdminEmail}, {"password", "not-it"}});
  const auto unknown = post("/api/v1/auth/login", {{"email", "nobody@x.test"}, {"password", "not-it"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.body["success"], false);
  // The same error object for both cases means a caller cannot tell a missing account from a wrong
  // password.
  EXPECT_EQ(wrong.body["error"], unknown.body["error"]);
}

TEST_F(AuthTest, RefreshRotatesThePair) {
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto renewed = refresh(first["refreshToken"]);
  ASSERT_EQ(renewed.status, 200);
  EXPECT_EQ(renewed.body["success"], true);
  const auto second = renewed.body["data"];
  // Rotation issues a new refresh token each time. The old one is not answered again except inside
  // the grace time, which RenewalRepeat covers.
  EXPECT_NE(second["refreshToken"], first["refreshToken"]);
  EXPECT_EQ(claims_of(second["accessToken"])["role"], "superadmin");
  // The successor renews in turn.
  EXPECT_EQ(refresh(second["refreshToken"]).status, 200);
}

TEST_F(AuthTest, ReusedRefreshTokenRevokesItsWholeFamily) {
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto other_session = login(kAdminEmail, kAdminPassword);
  const auto second = refresh(first["refreshToken"]).body["data"];

  // Thirty seconds is the grace time that RenewalRepeat sets. The default applies here, and the
  // replay must be refused at 30 s.
  clock_.advance(30);  // past the grace time for a lost answer
  const auto reuse = refresh(first["refreshToken"]);
  EXPECT_EQ(reuse.status, 401);
  EXPECT_EQ(reuse.body["success"], false);
  // The thief's replay also ends the legitimate successor...
  EXPECT_EQ(refresh(second["refreshToken"]).status, 401);
  // ...but not an unrelated sign-in.
  EXPECT_EQ(refresh(other_session["refreshToken"]).status, 200);
}

TEST_F(AuthTest, UnknownRefreshTokenIsRefused) {
  // A token that was never issued gets 401. A body with no refreshToken at all is a malformed
  // request and gets 400.
  EXPECT_EQ(refresh("made-up").status, 401);
  EXPECT_EQ(post("/api/v1/auth/refresh", Json::object()).status, 400);
}

TEST_F(AuthTest, DeactivatedUserCannotSignInOrRenew) {
  make_user("gone@larkspur.test", "admin", std::string(kLarkspur));
  const auto pair = login("gone@larkspur.test", "user-password-1");
  deactivate("gone@larkspur.test");
  const auto again = post("/api/v1/auth/login", {{"email", "gone@larkspur.test"}, {"password", "user-password-1"}});
  // A deactivated user gets 403, not the 401 of a wrong password, so the refusal can be told apart
  // from bad credentials.
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.body["success"], false);
  // A refresh token issued before the deactivation stops renewing as well.
  EXPECT_EQ(refresh(pair["refreshToken"]).status, 401);
}

TEST_F(AuthTest, RefreshTokenIsRefusedFromItsExpiry) {
  auto settings = test_settings(dir_->path());
  settings.refresh_token_ttl = 60;
  // The service is restarted over the same data directory so the 60-second refresh lifetime takes
  // effect.
  restart(settings);
  const auto expiring = login(kAdminEmail, kAdminPassword);
  const auto renewable = login(kAdminEmail, kAdminPassword);
  // Both tokens were issued at the same instant. At 59 s one is still renewable. At 60 s the other
  // is refused, so a token is valid only strictly before its expiry.
  clock_.advance(59);
  EXPECT_EQ(refresh(renewable["refreshToken"]).status, 200) << "a second before its expiry";
  clock_.advance(1);
  EXPECT_EQ(refresh(expiring["refreshToken"]).status, 401) << "at its expiry";

  // A later start drops it; a live one stays.
  restart(test_settings(dir_->path()));
  const auto live = login(kAdminEmail, kAdminPassword);
  restart(test_settings(dir_->path()));
  const auto stored = [&](const Json& token) {
    // Refresh tokens are looked up by the SHA-256 hex of the raw token, which is the form in which
    // storage keys them.
    return running_->service().storage().query(
        [&](storage::Session& s) { return s.refresh_tokens().find(common::sha256_hex(token.get<std::string>())); });
  };
  EXPECT_FALSE(stored(expiring["refreshToken"]));
  EXPECT_TRUE(stored(live["refreshToken"]));
}

TEST_F(AuthTest, AccessTokenIsRefusedFromItsExpiry) {
  auto settings = test_settings(dir_->path());
  // With a 30-second access lifetime, the upload below is authenticated at 29 s and refused at 30
  // s.
  settings.access_token_ttl = 30;
  restart(settings);
  const auto token = access_token(kAdminEmail, kAdminPassword);
  const auto upload_with = [&] {
    return post(std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur, Json::object(), token).status;
  };
  clock_.advance(29);
  // 400 shows the token was accepted and the request failed only on its empty body. 401 would mean
  // the token itself was refused.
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
  // The token still works after a restart with no configured secret, so the secret generated at
  // first start must be kept in the data directory.
  restart(test_settings(dir_->path()));
  EXPECT_EQ(upload_with(token), 400);

  // A configured secret replaces the kept one, and old tokens stop working.
  auto settings = test_settings(dir_->path());
  // A 40-character configured secret takes the place of the kept one, so tokens signed with the
  // kept secret no longer verify.
  settings.jwt_secret = std::string(40, 'k');
  restart(settings);
  EXPECT_EQ(upload_with(token), 401);
}

TEST(SigningSecret, TooShortASecretIsRefused) {
  TempDir dir;
  auto settings = test_settings(dir.path());
  settings.jwt_secret = "short";
  // The Service constructor throws std::runtime_error for a five-character secret before the
  // service starts serving.
  EXPECT_THROW(app::Service{settings}, std::runtime_error);
}

// A renewal shown again: inside the grace time, while the pair it was rotated
// to has not renewed in turn, it gets that pair's refresh token again with a
// fresh access token of the family; otherwise the family ends.
struct Repeat {
  const char* name;
  // This value is added to the fake clock after the first renewal and, if the case asks for it,
  // the successor's own renewal.
  std::int64_t after;      // seconds from the first renewal to the repeat
  bool successor_renewed;  // the rotated-to refresh token renewed first
  // Whether the repeat must get 200 with the same family, or 401 with the family ended.
  bool answered;
};

// gtest prints a parameter through this operator, so failures name the case.
std::ostream& operator<<(std::ostream& os, const Repeat& r) {
  return os << r.name;
}

class RenewalRepeat : public AuthTest, public ::testing::WithParamInterface<Repeat> {
 protected:
  // The grace time is set to 30 s, so the 29 s case falls inside it and the 30 s case is already
  // outside.
  void configure(config::Settings& s) override { s.refresh_grace = 30; }
  // This is a plain authenticated read. 200 means the access token is live and 401 means it was
  // revoked.
  int read_with(const std::string& token) {
    return get(std::string("/api/v1/admin/property?propertyId=") + kLarkspur, token).status;
  }
};

TEST_P(RenewalRepeat, IsAnsweredWithTheSameFamilyOnlyInsideTheGrace) {
  const auto& c = GetParam();
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto renewed = refresh(first["refreshToken"]);
  ASSERT_EQ(renewed.status, 200);
  const auto second = renewed.body["data"];
  // Using the new access token once must not close the grace window for the old refresh token.
  ASSERT_EQ(read_with(second["accessToken"]), 200) << "the new access token in use changes nothing";
  Json third;
  if (c.successor_renewed) {
    third = refresh(second["refreshToken"]).body["data"];
    ASSERT_TRUE(third.contains("refreshToken"));
  }
  clock_.advance(c.after);

  const auto repeat = refresh(first["refreshToken"]);
  if (c.answered) {
    ASSERT_EQ(repeat.status, 200) << repeat.body.dump();
    const auto pair = repeat.body["data"];
    // The repeat gets back the same refresh token issued at the first renewal, not a third one,
    // and a new access token of the same family.
    EXPECT_EQ(pair["refreshToken"], second["refreshToken"]);
    EXPECT_EQ(claims_of(pair["accessToken"])["fam"], claims_of(second["accessToken"])["fam"]);
    EXPECT_EQ(read_with(pair["accessToken"]), 200);
    EXPECT_EQ(read_with(second["accessToken"]), 200);
    // The pair handed out twice renews once, as any other.
    const auto onward = refresh(pair["refreshToken"]);
    ASSERT_EQ(onward.status, 200);
    EXPECT_EQ(read_with(onward.body["data"]["accessToken"]), 200);
  } else {
    EXPECT_EQ(repeat.status, 401);
    // A refused repeat is answered with the error code UNAUTHORIZED.
    EXPECT_EQ(repeat.body["error"]["code"], "UNAUTHORIZED");
    // The whole family ends: every token handed out under it.
    EXPECT_EQ(refresh(second["refreshToken"]).status, 401);
    EXPECT_EQ(read_with(second["accessToken"]), 401);
    // The third pair exists only when the successor renewed before the repeat. Its access token is
    // revoked with the rest of the family.
    if (c.successor_renewed) EXPECT_EQ(read_with(third["accessToken"]), 401);
  }
}

// Only the 0 s and 29 s repeats are answered. A repeat at exactly 30 s, an hour later, or after
// the successor renewed ends the family.
INSTANTIATE_TEST_SUITE_P(Cases, RenewalRepeat,
                         ::testing::Values(Repeat{"at once", 0, false, true},
                                           Repeat{"a second before the grace ends", 29, false, true},
                                           Repeat{"as the grace ends", 30, false, false},
                                           Repeat{"an hour later", 3600, false, false},
                                           Repeat{"after the new pair renewed", 0, true, false}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // gtest only accepts letters, digits and underscores in parameter
                           // names, so every other character in the case name becomes '_'.
                           for (auto& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Sixteen simultaneous renewals of the same refresh token act as repeats inside the grace time.
// All of them must receive one and the same successor, not a revocation.
TEST_F(AuthTest, RenewalsRepeatedAtOnceAllGetTheOnePairOfTheFamily) {
  const auto first = login(kAdminEmail, kAdminPassword);
  constexpr int n = 16;
  std::latch ready(n);
  std::vector<Answer> answers(n);
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      // Each thread opens its own client, so the requests run in parallel instead of sharing one
      // connection.
      auto client = running_->client();
      const Json body{{"refreshToken", first["refreshToken"]}};
      // Every thread waits here until all 16 have built their request, so the posts leave as close
      // together as the latch allows.
      ready.arrive_and_wait();
      answers[i] = to_answer(client.Post("/api/v1/auth/refresh", body.dump(), "application/json"));
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> refresh_tokens, families;
  for (const auto& a : answers) {
    ASSERT_EQ(a.status, 200) << a.body.dump();
    refresh_tokens.insert(a.body["data"]["refreshToken"].get<std::string>());
    families.insert(claims_of(a.body["data"]["accessToken"])["fam"].get<std::string>());
  }
  // One refresh token and one family among all 16 answers means only one rotation happened.
  EXPECT_EQ(refresh_tokens.size(), 1u);
  EXPECT_EQ(families.size(), 1u);
  // The family is still the one the first login started, so no thread started a new family.
  EXPECT_EQ(families.count(claims_of(first["accessToken"])["fam"].get<std::string>()), 1u);
  // The shared successor still renews.
  EXPECT_EQ(refresh(*refresh_tokens.begin()).status, 200);
}

TEST_F(AuthTest, WithoutAGraceTimeARepeatEndsTheFamily) {
  auto settings = test_settings(dir_->path());
  // A grace time of 0 turns the immediate repeat below into reuse, so it ends the family at once.
  settings.refresh_grace = 0;
  restart(settings);
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto second = refresh(first["refreshToken"]).body["data"];
  EXPECT_EQ(refresh(first["refreshToken"]).status, 401);
  EXPECT_EQ(refresh(second["refreshToken"]).status, 401);
}

// The scheme of the Authorization header is matched in any letter case; the
// token itself is not.
struct Scheme {
  const char* header_prefix;  // followed by a valid token
  int read;                   // a plain read
  int upload;                 // an upload, refused before its body when the token is not taken
};

std::ostream& operator<<(std::ostream& os, const Scheme& s) {
  return os << '"' << s.header_prefix << '"';
}

// This fixture is AuthTest, run once for each Scheme value.
class BearerScheme : public AuthTest, public ::testing::WithParamInterface<Scheme> {};

TEST_P(BearerScheme, IsMatchedWithoutRegardToCase) {
  const auto token = access_token(kAdminEmail, kAdminPassword);
  // The header is the prefix followed directly by the token, so the "Bearer" case without a
  // trailing space has no separator.
  const httplib::Headers headers{{"Authorization", GetParam().header_prefix + token}};
  auto client = running_->client();
  const auto read = client.Get(std::string("/api/v1/admin/property?propertyId=") + kLarkspur, headers);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, GetParam().read);
  const auto upload =
      client.Post(std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur, headers, "{}", "application/json");
  ASSERT_TRUE(upload);
  // An upload with a rejected token gets 401 before its body is read. With an accepted token it
  // gets 400 for the missing file.
  EXPECT_EQ(upload->status, GetParam().upload) << "400: taken, but no file sent";
}

// Any letter case of "Bearer " is accepted. Another scheme, a missing space, extra letters, or a
// bare token are all refused.
INSTANTIATE_TEST_SUITE_P(Cases, BearerScheme,
                         ::testing::Values(Scheme{"Bearer ", 200, 400}, Scheme{"bearer ", 200, 400},
                                           Scheme{"BEARER ", 200, 400}, Scheme{"bEaReR ", 200, 400},
                                           Scheme{"Basic ", 401, 401}, Scheme{"Bearer", 401, 401},
                                           Scheme{"Bearerx ", 401, 401}, Scheme{"", 401, 401}));

TEST_F(AuthTest, TheTokenAfterTheSchemeKeepsItsCase) {
  auto token = access_token(kAdminEmail, kAdminPassword);
  // The whole token is upper-cased so that its signature no longer matches, which shows the token
  // part is compared exactly.
  for (auto& ch : token) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(get(std::string("/api/v1/admin/property?propertyId=") + kLarkspur, token).status, 401);
}

class ThrottleTest : public ServiceTest {
 protected:
  // Failures are delayed from the third one on. The third also locks the account for 2 s. Six
  // failures from one address lock every account from that address.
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
  // take_waits returns, and empties, the delays the service asked the fake clock for, so no real
  // time passes.
  EXPECT_TRUE(clock_.take_waits().empty()) << "the first failures are not slowed";
  EXPECT_EQ(attempt(kAdminEmail, "wrong").status, 401);
  // The third failure is delayed by exactly 200 ms and reaches the lock limit of 3.
  EXPECT_EQ(clock_.take_waits(), std::vector<milliseconds>{milliseconds(200)});

  // Locked now: even the right password is refused, with a clear message.
  const auto locked = attempt(kAdminEmail, kAdminPassword);
  EXPECT_EQ(locked.status, 429);
  EXPECT_NE(locked.body["error"]["message"].get<std::string>().find("Try again"), std::string::npos);
  // Retry-After gives the whole 2 s of the lock, in seconds.
  EXPECT_EQ(locked.headers.find("Retry-After")->second, "2");

  clock_.advance(1);
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 429) << "a second before the lock ends";
  clock_.advance(1);
  // At exactly 2 s the lock has ended, so the lock holds only strictly before its end.
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 200);
}

TEST_F(ThrottleTest, OneAddressTryingManyAccountsIsRefused) {
  // Six accounts with one wrong password each never reach the per-account limit of 3. Together
  // they reach the per-address limit of 6.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(attempt("user" + std::to_string(i) + "@x.test", "wrong").status, 401);
  // The address lock refuses even the right password for an account that had no failures.
  EXPECT_EQ(attempt(kAdminEmail, kAdminPassword).status, 429);
}

// Right passwords are refused only by a lock that holds: attempts in flight
// hold the others back until they end, never refuse them.
class ParallelSignIns : public ServiceTest {
 protected:
  void configure(config::Settings& s) override {
    s.login_slow_after = 1000;  // no delays: the service's clock stands still
    s.login_lock_after = 5;
    s.login_address_lock_after = 20;
  }
  // Sends every body at once; the statuses in the order given.
  std::vector<Answer> at_once(const std::vector<Json>& bodies) {
    // The latch counts every thread, so no request leaves until all are ready.
    std::latch ready(static_cast<std::ptrdiff_t>(bodies.size()));
    // Answers are stored by index, so they keep the order of bodies whatever order the replies
    // arrive in.
    std::vector<Answer> answers(bodies.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < bodies.size(); ++i) {
      threads.emplace_back([&, i] {
        auto client = running_->client();
        ready.arrive_and_wait();
        answers[i] = to_answer(client.Post("/api/v1/auth/login", bodies[i].dump(), "application/json"));
      });
    }
    for (auto& t : threads) t.join();
    return answers;
  }
};

// Checked at the shipped hashing cost, so that the sign-ins overlap as they do
// on the desks.
class BusyDesk : public ParallelSignIns {
 protected:
  void configure(config::Settings& s) override {
    ParallelSignIns::configure(s);
    // Setting the cost to "interactive" makes each hash take real time, so the parallel sign-ins
    // overlap inside the service.
    s.password_hash_cost = "interactive";
  }
};

TEST_F(BusyDesk, OneAccountOnManyDesksAllSignIn) {
  // Every right password must succeed. Attempts in flight may make others wait, but must not lock
  // out the account's own correct sign-ins.
  for (const int n : {6, 12, 24}) {
    const std::vector<Json> bodies(n, Json{{"email", kAdminEmail}, {"password", kAdminPassword}});
    int signed_in = 0;
    // True counts as 1, so signed_in ends as the number of 200 answers.
    for (const auto& a : at_once(bodies)) signed_in += a.status == 200;
    EXPECT_EQ(signed_in, n) << n << " at once";
  }
}

struct Guesses {
  const char* name;
  int accounts;  // the guesses go round this many accounts
  int guesses;
  int checked;  // the lock's limit
};

std::ostream& operator<<(std::ostream& os, const Guesses& g) {
  return os << g.name;
}

// Here ParallelSignIns is run once for each Guesses value.
class ParallelWrongPasswords : public ParallelSignIns, public ::testing::WithParamInterface<Guesses> {};

TEST_P(ParallelWrongPasswords, CheckNoMoreThanTheLockAllowsAndSayHowLongItHolds) {
  const auto& c = GetParam();
  std::vector<Json> bodies;
  for (int i = 0; i < c.guesses; ++i) {
    // i modulo accounts spreads the guesses over desk0, desk1 and so on in turn. With one account,
    // every guess goes to desk0.
    bodies.push_back({{"email", "desk" + std::to_string(i % c.accounts) + "@larkspur.test"},
                      {"password", "guess-" + std::to_string(i)}});
  }
  int checked = 0;
  for (const auto& a : at_once(bodies)) {
    // A 401 means the password was really checked and found wrong. Anything else must be the
    // lock's 429.
    if (a.status == 401) {
      checked += 1;
      continue;
    }
    ASSERT_EQ(a.status, 429) << a.body.dump();
    // The lock that the checked ones set; no time passed on the service's clock.
    EXPECT_EQ(a.headers.find("Retry-After")->second, "900");
    EXPECT_EQ(a.body["error"]["message"], "Too many failed sign-in attempts. Try again in 15 minutes.");
  }
  // However many guesses arrive at once, no more are checked than the limit: 5 for one account,
  // and 20 for one address spread over 40 accounts.
  EXPECT_EQ(checked, c.checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelWrongPasswords,
                         ::testing::Values(Guesses{"one account, 12 at once", 1, 12, 5},
                                           Guesses{"one account, 40 at once", 1, 40, 5},
                                           Guesses{"40 accounts from one address", 40, 40, 20}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Every refusal of the lock says how long it still holds, in the header and
// in words.
struct LockRefusal {
  const char* name;
  // Failures are spread over desk0, desk1 and so on unless there is one account. With one, they go
  // to the superadmin.
  int accounts;  // wrong passwords go round this many accounts (1: the superadmin's)
  int failures;
  bool at_once;
  std::int64_t later;  // seconds before the right password is tried
  // These fields hold the expected Retry-After header and the ending of the message after "Try
  // again in ".
  const char* retry_after;
  const char* wait;
};

std::ostream& operator<<(std::ostream& os, const LockRefusal& r) {
  return os << r.name;
}

class LockAnswers : public ParallelSignIns, public ::testing::WithParamInterface<LockRefusal> {
 protected:
  void configure(config::Settings& s) override {
    ParallelSignIns::configure(s);
    // A lock after 3 failures per account or 6 per address lasts 900 s, which the message states
    // as 15 minutes.
    s.login_lock_after = 3;
    s.login_address_lock_after = 6;
    s.login_lock_seconds = 900;
  }
};

TEST_P(LockAnswers, RetryAfterIsTheTimeTheLockHolds) {
  const auto& c = GetParam();
  std::vector<Json> bodies;
  for (int i = 0; i < c.failures; ++i) {
    // With more than one account each failure uses its own desk account, so only the address limit
    // can be reached.
    const std::string email = c.accounts == 1 ? kAdminEmail : "desk" + std::to_string(i) + "@larkspur.test";
    bodies.push_back({{"email", email}, {"password", "wrong"}});
  }
  if (c.at_once) {
    for (const auto& a : at_once(bodies)) {
      // During the parallel burst, only refusals are checked. The ones that were checked return
      // 401.
      if (a.status != 429) continue;
      EXPECT_EQ(a.headers.find("Retry-After")->second, "900") << "refused while others were in flight";
    }
  } else {
    // Sent one by one, every failure up to the limit must be a plain 401. The lock only refuses
    // the next attempt.
    for (const auto& body : bodies) ASSERT_EQ(post("/api/v1/auth/login", body).status, 401);
  }
  clock_.advance(c.later);
  const auto refused = post("/api/v1/auth/login", {{"email", kAdminEmail}, {"password", kAdminPassword}});
  ASSERT_EQ(refused.status, 429);
  // The right password is still refused, with the seconds left on the lock.
  EXPECT_EQ(refused.headers.find("Retry-After")->second, c.retry_after);
  EXPECT_EQ(refused.body["error"]["code"], "TOO_MANY_ATTEMPTS");
  EXPECT_EQ(refused.body["error"]["message"], std::string("Too many failed sign-in attempts. Try again in ") + c.wait);
}

// The message rounds the time left up to whole minutes above 60 s and uses seconds from 60 s down.
// For example, 61 s left is "2 minutes", 60 s is "1 minute", 59 s is "59 seconds", and 800 s (900
// - 100) is "14 minutes" because 800 / 60 = 13.3 rounds up to 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockAnswers,
    ::testing::Values(LockRefusal{"account, as it locks", 1, 3, false, 0, "900", "15 minutes."},
                      LockRefusal{"account, ten minutes on", 1, 3, false, 600, "300", "5 minutes."},
                      LockRefusal{"account, 61 s left", 1, 3, false, 839, "61", "2 minutes."},
                      LockRefusal{"account, a minute left", 1, 3, false, 840, "60", "1 minute."},
                      LockRefusal{"account, 59 s left", 1, 3, false, 841, "59", "59 seconds."},
                      LockRefusal{"account, a second left", 1, 3, false, 899, "1", "1 second."},
                      LockRefusal{"address, as it locks", 6, 6, false, 0, "900", "15 minutes."},
                      LockRefusal{"address, 100 s on", 6, 6, false, 100, "800", "14 minutes."},
                      LockRefusal{"account, guessed at once", 1, 12, true, 0, "900", "15 minutes."},
                      LockRefusal{"address, guessed at once", 24, 24, true, 30, "870", "15 minutes."}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace brimhale::testing
