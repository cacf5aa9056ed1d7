// The service with Daraja credentials set: its prompts and registrations go
// to the fake Daraja, which checks their form, and the callbacks close the loop.
#include "fake_daraja.hpp"
#include "frontdesk_fixture.hpp"

namespace brimhale::testing {
namespace {

// configure points the service at the fake. fake_dir_ is declared before fake_, so its directory
// exists when the fake is constructed.
class WithDaraja : public FrontDeskTest {
 protected:
  void configure(config::Settings& s) override {
    FrontDeskTest::configure(s);
    use_daraja(s, fake_);
  }
  TempDir fake_dir_;
  FakeDaraja fake_{fake_dir_.path()};
};

TEST_F(WithDaraja, APromptReachesDarajaInItsFormAndItsCallbackPays) {
  // One night at 4999 makes the total 4999; the 0.5 deposit leaves a balance of 4998.5, which the
  // prompt sends as the whole 4999.
  const auto type = make_type(larkspur_admin_, "garden", 2, 4999);
  auto body = book(larkspur_admin_, type, "2030-01-10", "2030-01-11");
  // 0.50 more than whole shillings: asked as 5,000.
  ASSERT_EQ(call("POST", "/api/v1/admin/bookings/" + body["id"].get<std::string>() + "/record-payment",
                 {{"amount", 0.5}, {"type", "deposit"}}, larkspur_admin_)
                .status,
            201);
  const auto a = post("/api/v1/payments/mpesa/stkpush",
                      {{"bookingCode", body["bookingCode"]}, {"phoneNumber", "712345678"}, {"amountType", "balance"}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // The fake records here any way the request's form departs from what it expects; empty means
  // none.
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  ASSERT_EQ(fake_.stk_requests().size(), 1u);
  const auto sent = fake_.stk_requests()[0];
  EXPECT_EQ(sent["AccountReference"], body["bookingCode"]);
  EXPECT_EQ(sent["Amount"], 4999);
  EXPECT_EQ(sent["PhoneNumber"], "254712345678");
  EXPECT_EQ(sent["CallBackURL"], std::string("https://hotel.example/api/v1/payments/callbacks/stk/") + kCallbackSecret);

  // The callback must carry the checkout id the prompt produced so the service can match it to
  // this booking.
  const auto checkout = checkout_of(body["id"]);
  ASSERT_EQ(callback("stk", stk_success(checkout, 4999, "NLJ7RT61SV")).status, 200);
  const auto status = get("/api/v1/payments/" + body["bookingCode"].get<std::string>() + "/status").body["data"];
  EXPECT_EQ(status["status"], "completed");
  EXPECT_EQ(status["mpesaReceiptNumber"], "NLJ7RT61SV");
  body = booking(larkspur_admin_, body["id"]);
  // 0.5 recorded by hand plus the 4999 callback.
  EXPECT_DOUBLE_EQ(body["amountPaid"].get<double>(), 4999.5);  // paid half a shilling over
  EXPECT_DOUBLE_EQ(body["balanceDue"].get<double>(), -0.5);
}

// Daraja's refusal becomes a 502 that quotes its reason, and the payment is stored as failed.
TEST_F(WithDaraja, ARefusedPromptIsAFailureWithDarajasReason) {
  const auto type = make_type(larkspur_admin_, "garden", 2, 5000);
  const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-11");
  fake_.refuse_next_stk("The initiator information is invalid.");
  const auto a = post("/api/v1/payments/mpesa/stkpush",
                      {{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", "full"}});
  EXPECT_EQ(a.status, 502);
  EXPECT_EQ(message(a), "M-Pesa refused the prompt: The initiator information is invalid.");
  EXPECT_EQ(get("/api/v1/payments/" + b["bookingCode"].get<std::string>() + "/status").body["data"]["status"],
            "failed");
}

// Registration sends confirmation and validation URLs under the given base, each ending in the
// callback secret. The base is then kept and used for later prompt callbacks instead of the
// configured public URL.
TEST_F(WithDaraja, RegistrationSendsOurCallbackAddresses) {
  const auto super = access_token(kAdminEmail, kAdminPassword);
  const auto a = call("POST", "/api/v1/admin/mpesa/register-c2b-urls", {{"baseUrl", "https://desk.example"}}, super);
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  ASSERT_EQ(fake_.registrations().size(), 1u);
  const auto sent = fake_.registrations()[0];
  EXPECT_EQ(sent["ConfirmationURL"],
            std::string("https://desk.example/api/v1/payments/callbacks/c2b/confirmation/") + kCallbackSecret);
  EXPECT_EQ(sent["ValidationURL"],
            std::string("https://desk.example/api/v1/payments/callbacks/c2b/validation/") + kCallbackSecret);
  EXPECT_EQ(sent["ResponseType"], "Completed");

  // The registered base is kept: later prompts are called back under it.
  const auto type = make_type(larkspur_admin_, "garden", 2, 5000);
  const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-11");
  ASSERT_EQ(post("/api/v1/payments/mpesa/stkpush",
                 {{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", "full"}})
                .status,
            200);
  ASSERT_EQ(fake_.stk_requests().size(), 1u);
  EXPECT_EQ(fake_.stk_requests()[0]["CallBackURL"],
            std::string("https://desk.example/api/v1/payments/callbacks/stk/") + kCallbackSecret);
}

// Each rejected base must return 400 without reaching the fake. A port and a path with a trailing
// slash are accepted.
TEST_F(WithDaraja, RegistrationTakesOnlyAnAbsoluteHttpsBase) {
  const auto super = access_token(kAdminEmail, kAdminPassword);
  for (const auto* bad : {"http://desk.example", "desk.example", "https://", "https:///path", "https://desk example",
                          "https://user@desk.example", "https://desk.example?x=1", "https://desk.example:port",
                          "https://-desk.example", "/api/v1", "https://desk.example/mpesa"}) {
    const auto a = call("POST", "/api/v1/admin/mpesa/register-c2b-urls", {{"baseUrl", bad}}, super);
    EXPECT_EQ(a.status, 400) << bad;
  }
  EXPECT_TRUE(fake_.registrations().empty());
  const auto ok =
      call("POST", "/api/v1/admin/mpesa/register-c2b-urls", {{"baseUrl", "https://desk.example:8443/hotel/"}}, super);
  EXPECT_EQ(ok.status, 200) << ok.body.dump();
}

// What registration makes of a typed base: refused, or the one form it is
// kept in and registered under.
struct Base {
  const char* typed;
  // Expected stored form, without trailing slash.
  const char* kept;  // null: refused with 400
};

std::ostream& operator<<(std::ostream& os, const Base& b) {
  return os << b.typed;
}

class RegisteredBase : public WithDaraja, public ::testing::WithParamInterface<Base> {};

// Reads the kept base straight from storage. A refused base must leave nothing stored and send
// nothing, and an accepted one must be stored and registered in the same form.
TEST_P(RegisteredBase, IsCheckedAndKeptInOneForm) {
  const auto& c = GetParam();
  const auto super = access_token(kAdminEmail, kAdminPassword);
  const auto a = call("POST", "/api/v1/admin/mpesa/register-c2b-urls", {{"baseUrl", c.typed}}, super);
  const auto kept = running_->service().storage().query(
      [](storage::Session& s) { return s.kept_values().find("mpesa.callback_base"); });
  if (!c.kept) {
    EXPECT_EQ(a.status, 400) << a.body.dump();
    EXPECT_EQ(a.body["error"]["code"], "VALIDATION_ERROR");
    EXPECT_TRUE(fake_.registrations().empty());
    EXPECT_FALSE(kept);
    return;
  }
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  ASSERT_EQ(fake_.registrations().size(), 1u);
  EXPECT_EQ(fake_.registrations()[0]["ConfirmationURL"],
            std::string(c.kept) + "/api/v1/payments/callbacks/c2b/confirmation/" + kCallbackSecret);
  EXPECT_EQ(kept, std::optional<std::string>(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisteredBase,
    ::testing::Values(Base{"https://hotel.example.com:99999", nullptr}, Base{"https://hotel.example.com:0/x", nullptr},
                      Base{"https://hotel.example.com:65536", nullptr},
                      Base{"https://hotel.example.com:00000", nullptr}, Base{"https://hotel.example.com:", nullptr},
                      Base{"ftp://hotel.example.com", nullptr},
                      Base{"https://hotel.example.com:1", "https://hotel.example.com:1"},
                      Base{"https://hotel.example.com:65535/", "https://hotel.example.com:65535"},
                      Base{"https://hotel.example.com:08443/Desk", "https://hotel.example.com:8443/Desk"},
                      Base{"https://hotel.example.com:443", "https://hotel.example.com"},
                      Base{"HTTPS://Hotel.Example.COM", "https://hotel.example.com"},
                      Base{"https://hotel.example.com/API/V1", "https://hotel.example.com"},
                      Base{"https://hotel.example.com/api/v1/", "https://hotel.example.com"},
                      Base{"Https://HOTEL.example.com/Front/Api/V1//", "https://hotel.example.com/Front"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first construction has full credentials but only an http public URL. The second shows that a
// partial set of credentials also stops the start, even with an https callback URL.
TEST(DarajaSettings, CredentialsWithoutAnHttpsCallbackBaseStopTheStart) {
  TempDir dir;
  auto s = test_settings(dir.path());
  s.mpesa.consumer_key = "k";
  s.mpesa.consumer_secret = "s";
  s.mpesa.short_code = "174379";
  s.mpesa.pass_key = "p";
  s.public_url = "http://localhost:4000";
  EXPECT_THROW(app::Service service(s), std::runtime_error);
  s.mpesa.pass_key.clear();
  s.mpesa.callback_url = "https://hotel.example";
  EXPECT_THROW(app::Service service(s), std::runtime_error);
}

}  // namespace
}  // namespace brimhale::testing
