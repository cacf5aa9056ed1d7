// Prompts and their callbacks, C2B, manual payments, refunds and unmatched
// money, over HTTP against the real service.
#include <chrono>
#include <thread>

#include "frontdesk_fixture.hpp"
#include "payments/domain.hpp"

namespace brimhale::testing {
namespace {

class Payments : public FrontDeskTest {
 protected:
  void SetUp() override {
    FrontDeskTest::SetUp();
    // Each test gets Larkspur's "garden" room type at 5000 a night, so two nights from 2030-01-10
    // to 2030-01-12 owe 10,000.
    type_ = make_type(larkspur_admin_, "garden", 9, 5000);
  }
  // A booking of 10,000 owed, with a balance prompt sent; its checkout id.
  std::string prompted(Json& b, const std::string& phone = "0712345678") {
    // The booking is written back into the caller's b so the test can read its code and id later.
    b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
    // The prompt is posted without a token, as the public payment calls here are.
    const auto a = post("/api/v1/payments/mpesa/stkpush",
                        {{"bookingCode", b["bookingCode"]}, {"phoneNumber", phone}, {"amountType", "balance"}});
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return checkout_of(b["id"]);
  }
  Json status_of(const Json& b) {
    // Read through the public status call by booking code, the same call whose rate limit the last
    // Payments test reaches.
    return get("/api/v1/payments/" + b["bookingCode"].get<std::string>() + "/status").body["data"];
  }
  std::string type_;
};

TEST_F(Payments, APromptIsPublicAndItsPhoneIsNormalised) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
  struct Case {
    Json body;
    int status;
    const char* mentions;
  };
  // Only the first case succeeds; its number, given in international form with a plus, is stored
  // as 254712345678. Each 400 case must name the field at fault. An empty mentions text is found
  // at position 0, so it checks nothing.
  const Case cases[] = {
      {{{"bookingCode", b["bookingCode"]}, {"phoneNumber", "+254712345678"}, {"amountType", "full"}}, 200, ""},
      {{{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0812345678"}, {"amountType", "full"}},
       400,
       "'phoneNumber'"},
      {{{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", "tip"}}, 400, "'amountType'"},
      {{{"bookingCode", "NOSUCH22"}, {"phoneNumber", "0712345678"}, {"amountType", "full"}}, 404, ""},
      {{{"phoneNumber", "0712345678"}, {"amountType", "full"}}, 400, "'bookingCode'"},
  };
  for (const auto& c : cases) {
    const auto a = post("/api/v1/payments/mpesa/stkpush", c.body);
    EXPECT_EQ(a.status, c.status) << c.body.dump() << a.body.dump();
    EXPECT_NE(message(a).find(c.mentions), std::string::npos) << message(a);
  }
  // Read straight from storage, because only the stored prompt shows the normalised number. The
  // dereference relies on the first case having made a prompt.
  const auto prompt = running_->service().storage().query(
      [&](storage::Session& s) { return *s.payments().latest_prompt(b["id"].get<std::string>()); });
  EXPECT_EQ(prompt.phone_number, "254712345678");
  // The prompt stays pending, since no callback has arrived.
  EXPECT_EQ(status_of(b)["status"], "pending");
}

TEST_F(Payments, CallbacksApplyOnceWhateverTheirOrder) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to plain function pointers, so each case lists the callbacks to
    // send, in order, each built from the checkout id.
    std::vector<Json (*)(const std::string&)> callbacks;
    const char* status;
    int paid;
    const char* booking_status;
  };
  // Each case uses its own receipt, so no case is taken for a repeat of another. The first result
  // decides: a failure after a success, or a success after a failure, is ignored. A success for
  // 9000 when 10,000 was asked fails the prompt and leaves the booking unpaid.
  const Case cases[] = {
      {"success",
       {[](const std::string& c) { return stk_success(c, 10000, "RCP0000001"); }},
       "completed",
       10000,
       "confirmed"},
      {"success twice",
       {[](const std::string& c) { return stk_success(c, 10000, "RCP0000002"); },
        [](const std::string& c) { return stk_success(c, 10000, "RCP0000002"); }},
       "completed",
       10000,
       "confirmed"},
      {"failure after success",
       {[](const std::string& c) { return stk_success(c, 10000, "RCP0000003"); },
        [](const std::string& c) { return stk_failure(c, 1032); }},
       "completed",
       10000,
       "confirmed"},
      {"success after failure",
       {[](const std::string& c) { return stk_failure(c, 1037); },
        [](const std::string& c) { return stk_success(c, 10000, "RCP0000004"); }},
       "failed",
       0,
       "pending_payment"},
      {"another amount than asked",
       {[](const std::string& c) { return stk_success(c, 9000, "RCP0000005"); }},
       "failed",
       0,
       "pending_payment"},
  };
  for (const auto& c : cases) {
    Json b;
    // A fresh booking and prompt for each case, so results never mix between cases.
    const auto checkout = prompted(b);
    ASSERT_FALSE(checkout.empty());
    for (const auto& make : c.callbacks) {
      // The service acknowledges every callback with 200 and ResultCode 0, including those it
      // ignores.
      const auto a = callback("stk", make(checkout));
      EXPECT_EQ(a.status, 200) << c.name << a.body.dump();
      EXPECT_EQ(a.body["ResultCode"], 0) << c.name;
    }
    EXPECT_EQ(status_of(b)["status"], c.status) << c.name;
    const auto now = booking(larkspur_admin_, b["id"]);
    EXPECT_EQ(now["amountPaid"], c.paid) << c.name;
    EXPECT_EQ(now["status"], c.booking_status) << c.name;
  }
  // The money of another amount waits to be linked by hand, not lost.
  const auto unmatched = get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"];
  // Of all the cases, only the 9000 payment lands in the unmatched list; ignored results add
  // nothing there.
  ASSERT_EQ(unmatched.size(), 1u);
  EXPECT_EQ(unmatched[0]["mpesaReceiptNumber"], "RCP0000005");
  EXPECT_EQ(unmatched[0]["amount"], 9000);
}

TEST_F(Payments, AResultBeforeTheAnswerIsKeptUntilThePromptIsKnown) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
  auto& storage = running_->service().storage();
  // The prompt is prepared in storage directly and not yet accepted, so it has no checkout id when
  // the callback below names ws_CO_early.
  const auto prompt = storage.change([&](storage::Session& s) {
    return *payments::prepare_prompt(s, b["bookingCode"], "254712345678", "balance", "https://x/cb", clock_.now());
  });
  // Daraja's callback outruns its own answer to the prompt.
  ASSERT_EQ(callback("stk", stk_success("ws_CO_early", 10000, "RCPEARLY01")).status, 200);
  // The early result is held: nothing counts as paid while no prompt carries that checkout id.
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["amountPaid"], 0);
  // Accepting the prompt with that checkout id must apply the held result at once, without another
  // callback.
  storage.change([&](storage::Session& s) {
    payments::prompt_accepted(s, prompt.payment.id, {"m", "ws_CO_early", ""}, clock_.now());
  });
  EXPECT_EQ(status_of(b)["status"], "completed");
  EXPECT_EQ(status_of(b)["mpesaReceiptNumber"], "RCPEARLY01");
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["status"], "confirmed");
}

TEST_F(Payments, CallbacksNeedTheSecretInTheirAddress) {
  Json b;
  const auto checkout = prompted(b);
  for (const char* kind : {"stk", "c2b/validation", "c2b/confirmation"}) {
    // A wrong secret is answered 404 for all three callback kinds, and the prompt stays pending.
    EXPECT_EQ(callback(kind, stk_success(checkout, 10000, "RCPWRONG01"), "not-the-secret").status, 404) << kind;
  }
  EXPECT_EQ(status_of(b)["status"], "pending");
  // With the right secret, a body of the wrong shape is refused with 400.
  EXPECT_EQ(callback("stk", Json{{"Body", "nonsense"}}).status, 400);
}

TEST_F(Payments, C2bMoneyFindsItsBookingByCodeOrWaitsUnmatched) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
  // The booking code is sent in lower case with spaces around it, and must still find its booking.
  std::string typed = " " + b["bookingCode"].get<std::string>() + " ";
  for (auto& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const auto valid = callback("c2b/validation", c2b_body("RKT0000001", typed, "4000.00"));
  // The whole answer is compared, so ResultCode must be the text "0" here, while the confirmations
  // below answer with the number 0.
  EXPECT_EQ(valid.body, Json::parse(R"({"ResultCode":"0","ResultDesc":"Accepted"})"));
  // A validation body without the booking details is refused with a different result code.
  EXPECT_EQ(callback("c2b/validation", Json{{"TransID", "X"}}).body["ResultCode"], "C2B00012");
  for (int i = 0; i < 2; ++i) {  // the same confirmation twice counts once
    const auto a = callback("c2b/confirmation", c2b_body("RKT0000001", typed, "4000.00"));
    EXPECT_EQ(a.body, Json::parse(R"({"ResultCode":0,"ResultDesc":"Success"})"));
  }
  const auto now = booking(larkspur_admin_, b["id"]);
  // The 4000 of the 10,000 owed counts once, is typed a deposit, and is enough to confirm the
  // booking.
  EXPECT_EQ(now["amountPaid"], 4000);
  EXPECT_EQ(now["status"], "confirmed");
  const auto paid = get("/api/v1/admin/payments?bookingId=" + b["id"].get<std::string>(), larkspur_admin_);
  ASSERT_EQ(paid.body["data"].size(), 1u);
  EXPECT_EQ(paid.body["data"][0]["type"], "deposit");
  EXPECT_EQ(paid.body["data"][0]["mpesaReceiptNumber"], "RKT0000001");

  // Money for no booking arrived at the group's till: either property may claim it, once.
  for (int i = 0; i < 2; ++i) {  // the repeat is skipped and answered alike
    // "ROOM 12" matches no booking code, so the money goes to the unmatched list.
    const auto a = callback("c2b/confirmation", c2b_body("RKT0000002", "ROOM 12", "1500"));
    EXPECT_EQ(a.body, Json::parse(R"({"ResultCode":0,"ResultDesc":"Success"})")) << i;
  }
  // Both properties see the one unmatched payment, with its phone number masked.
  for (const auto& token : {larkspur_admin_, willowmere_admin_}) {
    const auto list = get("/api/v1/admin/payments/unmatched", token).body["data"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["amount"], 1500);
    EXPECT_EQ(list[0]["phoneNumber"], "2547*****678");
  }
}

TEST_F(Payments, TillMoneyIsTypedByWhatItLeavesOwed) {
  // Money that names no type: a first payment covering the 10,000 owed is
  // "full", a smaller one a "deposit"; any later one is a "balance".
  struct Case {
    const char* name;
    const char* before;  // paid earlier, if anything
    const char* amount;
    const char* type;
  };
  // Traced against the 10,000 owed: 10000.00 paid first covers it all and is full, while 9999.99
  // first is a deposit. After 4000, both 6000 (all the rest) and 5000 are balance.
  const Case cases[] = {
      {"exactly the balance, first", nullptr, "10000.00", "full"},
      {"a hundredth less, first", nullptr, "9999.99", "deposit"},
      {"exactly the rest, after a part", "4000", "6000", "balance"},
      {"less than the rest, after a part", "4000", "5000", "balance"},
  };
  int receipts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
    std::string receipt;
    const auto pay = [&](const char* amount) {
      // A counter shared by all cases keeps receipts unique (RKT1000001, RKT1000002 and so on), so
      // none is skipped as a repeat.
      receipt = "RKT" + std::to_string(1000000 + ++receipts);
      const auto a = callback("c2b/confirmation", c2b_body(receipt, b["bookingCode"].get<std::string>(), amount));
      EXPECT_EQ(a.body["ResultCode"], 0) << a.body.dump();
    };
    if (c.before) pay(c.before);
    pay(c.amount);
    const auto paid = get("/api/v1/admin/payments?bookingId=" + b["id"].get<std::string>(), larkspur_admin_);
    ASSERT_EQ(paid.body["data"].size(), c.before ? 2u : 1u);
    // The last listed payment must be the one just sent, so the list runs oldest first.
    EXPECT_EQ(paid.body["data"].back()["mpesaReceiptNumber"], receipt);
    EXPECT_EQ(paid.body["data"].back()["type"], c.type);
  }
}

TEST_F(Payments, LinkingUnmatchedMoneyAppliesItOnceToABookingOfTheProperty) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
  const auto foreign =
      book(willowmere_admin_, make_type(willowmere_admin_, "villa", 1, 5000), "2030-01-10", "2030-01-11");
  // "nobody" matches no booking, so the 2500.50 becomes the only unmatched payment, whose id is
  // read below.
  callback("c2b/confirmation", c2b_body("RKT0000003", "nobody", "2500.50"));
  const auto id = get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"][0]["id"].get<std::string>();
  const auto path = "/api/v1/admin/payments/unmatched/" + id + "/assign";
  // Linking to the other property's booking, or to an unknown id, is a bad request rather than a
  // conflict.
  EXPECT_EQ(call("POST", path, {{"bookingId", foreign["id"]}}, larkspur_admin_).status, 400);
  EXPECT_EQ(call("POST", path, {{"bookingId", "not-a-booking"}}, larkspur_admin_).status, 400);
  // Staff may link unmatched money, not only admins.
  const auto linked = call("POST", path, {{"bookingId", b["id"]}}, larkspur_staff_);
  ASSERT_EQ(linked.status, 201) << linked.body.dump();
  EXPECT_EQ(linked.body["data"]["status"], "completed");
  // Linked money cannot be linked again: a second try, even to the same booking, is a conflict.
  EXPECT_EQ(call("POST", path, {{"bookingId", b["id"]}}, larkspur_staff_).status, 409);
  // Willowmere may no longer see it, nor claim it.
  EXPECT_EQ(call("POST", path, {{"bookingId", foreign["id"]}}, willowmere_admin_).status, 409);
  EXPECT_TRUE(get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"].empty());
  EXPECT_TRUE(get("/api/v1/admin/payments/unmatched", willowmere_admin_).body["data"].empty());
  // Compared as a double because the amount has a fraction.
  EXPECT_DOUBLE_EQ(booking(larkspur_admin_, b["id"])["amountPaid"].get<double>(), 2500.5);
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["status"], "confirmed");
}

TEST_F(Payments, AGuestsManualReportWaitsForVerification) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12");
  auto report = [&](const char* receipt, Json amount, const char* phone = "0712345678") {
    return post("/api/v1/payments/manual", {{"bookingCode", b["bookingCode"]},
                                            {"phoneNumber", phone},
                                            {"mpesaReceiptNumber", receipt},
                                            {"amount", amount}});
  };
  // Receipt codes are stored in upper case, so the second report, which differs only by case,
  // conflicts with the first.
  EXPECT_EQ(report("qwe123rty9", 3000).status, 201);
  EXPECT_EQ(report("QWE123RTY9", 3000).status, 409);   // the same code, typed again
  // 20,000 exceeds the 10,000 owed.
  EXPECT_EQ(report("ASD123FGH4", 20000).status, 400);  // above the balance
  EXPECT_EQ(report("short", 100).status, 400);
  // A valid receipt sent with a malformed phone number is refused, which leaves that receipt free
  // for the next report.
  EXPECT_EQ(report("ZXC123VBN5", 100, "12345").status, 400);
  EXPECT_EQ(report("ZXC123VBN5", 2000).status, 201);

  const auto pending = get("/api/v1/admin/payments?isManual=true&status=pending", larkspur_admin_).body["data"];
  ASSERT_EQ(pending.size(), 2u);
  // pending[0] is the first report, stored with its code upper-cased and its phone number in
  // international form.
  EXPECT_EQ(pending[0]["mpesaReceiptNumber"], "QWE123RTY9");
  EXPECT_EQ(pending[0]["phoneNumber"], "254712345678");
  EXPECT_EQ(pending[0]["provider"], "mpesa_manual");
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["amountPaid"], 0);  // nothing counts before verification

  const auto verify = [&](const Json& p, const char* action) {
    return call("PATCH", "/api/v1/admin/payments/" + p["id"].get<std::string>() + "/verify-manual",
                {{"action", action}}, larkspur_staff_);
  };
  // Only "confirm" and "reject" are known actions; "approve" is refused.
  EXPECT_EQ(verify(pending[0], "approve").status, 400);
  EXPECT_EQ(verify(pending[0], "confirm").status, 200);
  EXPECT_EQ(verify(pending[0], "reject").status, 409);  // no longer pending
  // pending[1] is the 2000 report. Rejecting it marks it failed, and confirming it afterwards is a
  // conflict.
  EXPECT_EQ(verify(pending[1], "reject").body["data"]["status"], "failed");
  EXPECT_EQ(verify(pending[1], "confirm").status, 409);
  const auto now = booking(larkspur_admin_, b["id"]);
  // Only the confirmed 3000 counts, and it confirms the booking.
  EXPECT_EQ(now["amountPaid"], 3000);
  EXPECT_EQ(now["status"], "confirmed");
  EXPECT_TRUE(get("/api/v1/admin/payments?isManual=true&status=pending", larkspur_admin_).body["data"].empty());
  // A rejected report frees its code for a true one.
  EXPECT_EQ(report("ZXC123VBN5", 2000).status, 201);
  // A cash payment is not manual and cannot be verified.
  const auto cash = call("POST", "/api/v1/admin/bookings/" + b["id"].get<std::string>() + "/record-payment",
                         {{"amount", 100}, {"type", "balance"}}, larkspur_staff_);
  // The recorded cash payment exists but is not manual, so verifying it is a conflict.
  EXPECT_EQ(verify(cash.body["data"], "confirm").status, 409);
}

TEST_F(Payments, RefundsStayWithinWhatWasPaidAndSettleOnce) {
  const auto b = book(larkspur_admin_, type_, "2030-01-10", "2030-01-12", "cash");  // 10,000 paid
  const auto payment =
      get("/api/v1/admin/payments?bookingId=" + b["id"].get<std::string>(), larkspur_admin_).body["data"][0];
  const auto path = "/api/v1/admin/payments/" + payment["id"].get<std::string>() + "/refund";
  struct Case {
    Json amount;
    const char* reason;
    int status;
  };
  // Traced against the 10,000 paid: 0, 10000.01 and an empty reason are refused. Then 4000 and
  // 6000 are requested, reserving all 10,000, so even 0.01 more is refused.
  const Case cases[] = {
      {0, "none", 400},    {10000.01, "too much", 400}, {4000, "", 400}, {4000, "early departure", 201},
      {6000, "rest", 201}, {0.01, "beyond", 400},
  };
  std::vector<std::string> refunds;
  for (const auto& c : cases) {
    const auto a = call("POST", path, {{"amount", c.amount}, {"reason", c.reason}}, larkspur_staff_);
    EXPECT_EQ(a.status, c.status) << c.amount.dump() << a.body.dump();
    if (a.status == 201) {
      EXPECT_EQ(a.body["data"]["status"], "requested");
      refunds.push_back(a.body["data"]["id"]);
    }
  }
  ASSERT_EQ(refunds.size(), 2u);
  const auto settle = [&](const std::string& id, const char* status) {
    return call("PATCH", "/api/v1/admin/refunds/" + id + "/status", {{"status", status}}, larkspur_staff_);
  };
  // "requested" is not a target status; completed and rejected are. Each refund settles once, so
  // any later change is a conflict.
  EXPECT_EQ(settle(refunds[0], "requested").status, 400);
  EXPECT_EQ(settle(refunds[0], "completed").status, 200);
  EXPECT_EQ(settle(refunds[0], "rejected").status, 409);
  EXPECT_EQ(settle(refunds[0], "completed").status, 409);
  EXPECT_EQ(settle(refunds[1], "rejected").status, 200);
  EXPECT_EQ(settle(refunds[1], "completed").status, 409);
  // A completed refund lowers what was paid; a rejected one frees its share again.
  EXPECT_EQ(booking(larkspur_admin_, b["id"])["amountPaid"], 6000);
  // The completed 4000 left 6000 paid, and the rejected 6000 is freed, so a new 6000 fits exactly
  // and a further 1 does not.
  EXPECT_EQ(call("POST", path, {{"amount", 6000}, {"reason", "again"}}, larkspur_staff_).status, 201);
  EXPECT_EQ(call("POST", path, {{"amount", 1}, {"reason", "more"}}, larkspur_staff_).status, 400);

  // Only completed payments can be refunded.
  Json other;
  prompted(other);
  // The prompted booking's only payment is the prompt's pending one, so refunding it is a
  // conflict.
  const auto prompt =
      get("/api/v1/admin/payments?bookingId=" + other["id"].get<std::string>(), larkspur_admin_).body["data"][0];
  EXPECT_EQ(call("POST", "/api/v1/admin/payments/" + prompt["id"].get<std::string>() + "/refund",
                 {{"amount", 1}, {"reason", "x"}}, larkspur_staff_)
                .status,
            409);
}

TEST_F(Payments, RegisteringC2bAddressesIsForTheSuperadminWithAnHttpsBase) {
  const auto super = access_token(kAdminEmail, kAdminPassword);
  struct Case {
    std::string token;
    Json base;
    int status;
  };
  // Only the superadmin may register, and only with an https base. A property admin is forbidden.
  // The plain http base, the second https host and a missing base are refused. An https base with
  // a path and trailing slash is accepted.
  const Case cases[] = {
      {larkspur_admin_, "https://hotel.example", 403}, {super, "http://hotel.example", 400},
      {super, "https://mpesa.hotel.example", 400},     {super, nullptr, 400},
      {super, "https://hotel.example/api/v1/", 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("POST", "/api/v1/admin/mpesa/register-c2b-urls", {{"baseUrl", c.base}}, c.token).status, c.status)
        << c.base.dump();
  }
}

// A stranger learns nothing from the public calls about which booking codes
// exist: a code no booking has and one with no prompt get the same answer.
TEST_F(Payments, PublicCallsAnswerAnUnknownCodeAsACodeWithNothingToShow) {
  const auto type = make_type(larkspur_admin_, "orchard", 2, 5000);
  const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-11");
  const std::string known = b["bookingCode"];
  const auto report = [&](const std::string& code) {
    return post(
        "/api/v1/payments/manual",
        {{"bookingCode", code}, {"phoneNumber", "0712345678"}, {"mpesaReceiptNumber", "QWE12345RT"}, {"amount", 100}});
  };
  struct Case {
    const char* name;
    Answer answer;
  };
  // Each answer is fetched as the array is built, so all four calls run in this order before any
  // check.
  const Case cases[] = {
      {"status, no prompt yet", get("/api/v1/payments/" + known + "/status")},
      {"status, no such code", get("/api/v1/payments/ZZZZ2345/status")},
      {"status, no such code, typed in lower case", get("/api/v1/payments/zzzz2345/status")},
      {"manual report, no such code", report("ZZZZ2345")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, 404) << c.name;
    // Every error object must equal the first one field by field, so the answers cannot tell a
    // known code from an unknown one.
    EXPECT_EQ(c.answer.body["error"], cases[0].answer.body["error"]) << c.name;
  }
  EXPECT_EQ(cases[0].answer.body["error"]["message"], "Nothing was found for this booking code.");

  // Their limits stand, for either kind of code.
  int last = 0;
  // Up to 130 calls alternate the known and the unknown code and stop at the first 429, so the
  // limit must be reached whichever code the calls carry.
  for (int i = 0; i < 130 && last != 429; ++i) {
    last = get("/api/v1/payments/" + (i % 2 ? known : std::string("ZZZZ2345")) + "/status").status;
  }
  EXPECT_EQ(last, 429);
  last = 0;
  // The manual report call is checked the same way, with report bodies that differ only in the
  // code.
  for (int i = 0; i < 130 && last != 429; ++i) last = report(i % 2 ? known : "ZZZZ2345").status;
  EXPECT_EQ(last, 429);
}

class SimulatedPrompts : public FrontDeskTest {
 protected:
  // Due at once: the test waits for the callback itself, never for a set time.
  void configure(config::Settings& s) override {
    FrontDeskTest::configure(s);
    // With no delay, the simulator's callback is due at once.
    s.mpesa.simulator_delay_ms = 0;
  }
  // The prompt's status once the service has applied the simulator's callback;
  // read from storage, which the public status call's rate limit does not hold back.
  std::string wait_for_end(const Json& b) {
    // Polls storage every 10 ms for up to 60 seconds and returns as soon as the prompt is
    // completed or failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto status = running_->service().storage().query([&](storage::Session& s) {
        const auto prompt = s.payments().latest_prompt(b["id"].get<std::string>());
        // A missing prompt reads as an empty status, which keeps the loop going.
        return prompt ? prompt->status : std::string();
      });
      if (status == "completed" || status == "failed") return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between reads only
    }
    // This text matches no expected status, so a timeout shows up as a failed expectation.
    return "still pending after 60 s";
  }
};

TEST_F(SimulatedPrompts, TheSimulatorPaysOrFailsByTheNumbersRule) {
  const auto type = make_type(larkspur_admin_, "garden", 9, 5000);
  struct Case {
    const char* phone;
    const char* ends;
    const char* booking_status;
  };
  for (const auto& c :
       {Case{"0712345678", "completed", "confirmed"}, Case{"0712345000", "failed", "pending_payment"}}) {
    const auto b = book(larkspur_admin_, type, "2030-01-10", "2030-01-11");
    ASSERT_EQ(post("/api/v1/payments/mpesa/stkpush",
                   {{"bookingCode", b["bookingCode"]}, {"phoneNumber", c.phone}, {"amountType", "full"}})
                  .status,
              200);
    EXPECT_EQ(wait_for_end(b), c.ends) << c.phone;
    // Once the result is applied, the public status call must agree with storage.
    EXPECT_EQ(get("/api/v1/payments/" + b["bookingCode"].get<std::string>() + "/status").body["data"]["status"], c.ends)
        << c.phone;
    EXPECT_EQ(booking(larkspur_admin_, b["id"])["status"], c.booking_status) << c.phone;
  }
}

}  // namespace
}  // namespace brimhale::testing
