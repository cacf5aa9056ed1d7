// The front desk's money rules, over HTTP against the real service with the
// manual clock: one live prompt per booking, prompts that end on M-Pesa's
// word, holds that wait for money under way, money received that always
// counts on its booking, closed stays, checked-out guests who still owe,
// the newest prompt's status, links by code or id, and amounts that stay
// exact throughout.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "frontdesk_fixture.hpp"
#include "money_ledger.hpp"

namespace brimhale::testing {
namespace {

class FrontDeskRules : public FrontDeskTest {
 protected:
  void configure(config::Settings& s) override {
    FrontDeskTest::configure(s);
    s.payment_hold = 60;
  }
  void SetUp() override {
    FrontDeskTest::SetUp();
    type_ = make_type(larkspur_admin_, "garden", 1, 5000);  // one unit: 10,000 for two nights
  }

  Json stay() { return book(larkspur_admin_, type_, "2030-01-10", "2030-01-12"); }
  static std::string code(const Json& b) { return b["bookingCode"].get<std::string>(); }
  static std::string id(const Json& b) { return b["id"].get<std::string>(); }

  Answer prompt(const Json& b, const char* type = "balance") {
    return post("/api/v1/payments/mpesa/stkpush",
                {{"bookingCode", b["bookingCode"]}, {"phoneNumber", "0712345678"}, {"amountType", type}});
  }
  Answer cash(const Json& b, double amount) {
    return call("POST", "/api/v1/admin/bookings/" + id(b) + "/record-payment",
                {{"amount", amount}, {"type", "balance"}}, larkspur_staff_);
  }
  Answer report(const Json& b, const char* receipt, double amount) {
    return post("/api/v1/payments/manual", {{"bookingCode", b["bookingCode"]},
                                            {"phoneNumber", "0712345678"},
                                            {"mpesaReceiptNumber", receipt},
                                            {"amount", amount}});
  }
  Answer verify(const std::string& payment_id, const char* action) {
    return call("PATCH", "/api/v1/admin/payments/" + payment_id + "/verify-manual", {{"action", action}},
                larkspur_staff_);
  }
  Answer move(const Json& b, const char* status) {
    return call("PATCH", "/api/v1/admin/bookings/" + id(b) + "/status", {{"status", status}}, larkspur_admin_);
  }
  Json payments_of(const Json& b) {
    return get("/api/v1/admin/payments?bookingId=" + id(b), larkspur_admin_).body["data"];
  }
  Json pending_reports() {
    return get("/api/v1/admin/payments?isManual=true&status=pending", larkspur_admin_).body["data"];
  }
  // Frees the one unit for the next case of a table.
  void cancel_all() {
    const auto rows = get("/api/v1/admin/bookings?pageSize=100", larkspur_admin_).body["data"];
    for (const auto& row : rows) move(row, "cancelled");
  }
  Json unmatched() { return get("/api/v1/admin/payments/unmatched", larkspur_admin_).body["data"]; }
  Json prompt_status(const Json& b) { return get("/api/v1/payments/" + code(b) + "/status").body["data"]; }
  Answer pay_prompt(const Json& b, double amount, const std::string& receipt) {
    return callback("stk", stk_success(checkout_of(id(b)), amount, receipt));
  }
  Answer c2b(const std::string& receipt, const std::string& bill_reference, const char* amount) {
    return callback("c2b/confirmation", c2b_body(receipt, bill_reference, amount));
  }
  // The booking's payment that carries `receipt`; null when none does.
  Json payment_with(const Json& b, const std::string& receipt) {
    for (const auto& p : payments_of(b)) {
      if (p["mpesaReceiptNumber"] == receipt) return p;
    }
    return nullptr;
  }
  // Unmatched money filed under the booking's code.
  double unmatched_for(const Json& b) {
    double held = 0;
    for (const auto& u : unmatched()) {
      if (u["billReference"] == code(b)) held += u["amount"].get<double>();
    }
    return held;
  }
  // Refunds a payment in full and marks the refund paid back.
  void refund_all(const Json& payment) {
    const auto r = call("POST", "/api/v1/admin/payments/" + payment["id"].get<std::string>() + "/refund",
                        {{"amount", payment["amount"]}, {"reason", "not for this stay"}}, larkspur_staff_);
    ASSERT_EQ(r.status, 201) << r.body.dump();
    const auto done = call("PATCH", "/api/v1/admin/refunds/" + r.body["data"]["id"].get<std::string>() + "/status",
                           {{"status", "completed"}}, larkspur_staff_);
    ASSERT_EQ(done.status, 200) << done.body.dump();
  }
  Answer link(const std::string& unmatched_id, const std::string& booking, const std::string& token) {
    return call("POST", "/api/v1/admin/payments/unmatched/" + unmatched_id + "/assign", {{"bookingId", booking}},
                token);
  }
  // Runs the hold rule on the nights of stay(), and gives the unit back.
  void sweep_nights() { walk_in(larkspur_admin_, type_, "2030-01-11", "2030-01-12"); }

  // Rule 7, checked after every step: each booking's amountPaid is its
  // completed payments less completed refunds, and its balance follows.
  Json exact(const Json& b) {
    const auto mismatches =
        running_->service().storage().query([](storage::Session& s) { return ledger_mismatches(s); });
    EXPECT_EQ(mismatches, std::vector<std::string>{});
    const auto now = booking(larkspur_admin_, id(b));
    const auto subtotal = now["subtotal"].get<double>();
    const auto paid = now["amountPaid"].get<double>();
    EXPECT_DOUBLE_EQ(now["balanceDue"].get<double>(), subtotal - paid) << now.dump();
    return now;
  }

  // Runs `n` copies of `work` at once; their answers.
  template <class F>
  std::vector<int> at_once(int n, F work) {
    std::vector<int> statuses(n);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < n; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < n) std::this_thread::yield();
        statuses[i] = work(i);
      });
    }
    for (auto& t : threads) t.join();
    return statuses;
  }
  static int count(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
  }

  std::string type_;
};

// While a prompt is out, another is refused; once it has ended, a new one
// may go. Cash stays allowed.
TEST_F(FrontDeskRules, OneLivePromptPerBooking) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> first_ends;  // what became of the first prompt
    int second;
    const char* refusal;  // the second's refusal; none when it goes out
  };
  const std::vector<Case> cases = {
      {"still waiting", [](const Json&) {}, 409,
       "A payment prompt for this booking is already waiting for the guest's answer."},
      {"cancelled on the phone", [this](const Json& b) { callback("stk", stk_failure(checkout_of(id(b)), 1032)); }, 200,
       nullptr},
      {"paid", [this](const Json& b) { pay_prompt(b, 10000, "RPAID00001"); }, 409, "Nothing is owed on this booking."},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200) << c.name;
    c.first_ends(b);
    const auto second = prompt(b);
    EXPECT_EQ(second.status, c.second) << c.name << second.body.dump();
    if (c.refusal) {
      EXPECT_EQ(message(second), c.refusal) << c.name;
    } else {
      EXPECT_EQ(second.body["data"]["status"], "pending") << c.name << second.body.dump();
      EXPECT_EQ(prompt_status(b)["status"], "pending") << c.name;
    }
    exact(b);
    move(b, "cancelled");  // frees the one unit for the next case
  }
  // Cash while a prompt is out is taken.
  const auto b = stay();
  ASSERT_EQ(prompt(b).status, 200);
  EXPECT_EQ(cash(b, 2000).status, 201);
  EXPECT_EQ(exact(b)["amountPaid"], 2000);
}

TEST_F(FrontDeskRules, ParallelPromptsForOneBookingSendOne) {
  const auto b = stay();
  const auto statuses = at_once(8, [&](int) { return prompt(b).status; });
  EXPECT_EQ(count(statuses, 200), 1);
  EXPECT_EQ(count(statuses, 409), 7);
  int prompts = 0;
  for (const auto& p : payments_of(b)) prompts += p["provider"] == "mpesa";
  EXPECT_EQ(prompts, 1);
  // The guest answers the one prompt: paid once.
  ASSERT_EQ(pay_prompt(b, 10000, "RONE000001").status, 200);
  EXPECT_EQ(exact(b)["amountPaid"], 10000);
}

// The hold waits while money is under way, and lapses once it ends unpaid.
TEST_F(FrontDeskRules, AHoldWaitsForMoneyUnderWay) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> under_way;
    std::function<void(const Json&)> ends;  // after the hold has passed
    const char* while_under_way;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"nothing", [](const Json&) {}, [](const Json&) {}, "expired", "expired"},
      {"a prompt, then paid", [this](const Json& b) { ASSERT_EQ(prompt(b).status, 200); },
       [this](const Json& b) { pay_prompt(b, 10000, "RLATE00001"); }, "pending_payment", "confirmed"},
      {"a prompt, then cancelled on the phone", [this](const Json& b) { ASSERT_EQ(prompt(b).status, 200); },
       [this](const Json& b) { callback("stk", stk_failure(checkout_of(id(b)), 1032)); }, "pending_payment", "expired"},
      {"a manual report, then confirmed",
       [this](const Json& b) { ASSERT_EQ(report(b, "RMAN000001", 4000).status, 201); },
       [this](const Json&) { verify(pending_reports()[0]["id"], "confirm"); }, "pending_payment", "confirmed"},
      {"a manual report, then rejected",
       [this](const Json& b) { ASSERT_EQ(report(b, "RMAN000002", 4000).status, 201); },
       [this](const Json&) { verify(pending_reports()[0]["id"], "reject"); }, "pending_payment", "expired"},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    c.under_way(b);
    clock_.advance(61);
    // The next walk-in runs the hold rule; the one unit is still this booking's.
    EXPECT_EQ(walk_in(larkspur_admin_, type_, "2030-01-11", "2030-01-12").status,
              std::string(c.while_under_way) == "expired" ? 201 : 409)
        << c.name;
    EXPECT_EQ(booking(larkspur_admin_, id(b))["status"], c.while_under_way) << c.name;
    c.ends(b);
    EXPECT_EQ(exact(b)["status"], c.after) << c.name;
    cancel_all();
  }
}

// Money received is a completed payment of its booking, whatever the
// booking's status and balance: counted, listed with its receipt, never
// filed as unmatched, and refundable where the desk looks.
TEST_F(FrontDeskRules, MoneyReceivedIsACompletedPaymentOfItsBooking) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> before;  // what happens before the money comes
    std::function<void(const Json&)> money;   // sent twice: a repeat changes nothing
    const char* receipt;
    double amount;
    const char* status;  // the booking's, afterwards
    double paid;
    bool prompt;  // the money is a prompt's, so the status read shows it
  };
  const std::vector<Case> cases = {
      {"a prompt paid after a cancellation",
       [this](const Json& b) {
         ASSERT_EQ(prompt(b).status, 200);
         move(b, "cancelled");
       },
       [this](const Json& b) { pay_prompt(b, 10000, "RLATE00002"); }, "RLATE00002", 10000, "cancelled", 10000, true},
      {"a prompt paid beyond cash taken meanwhile",
       [this](const Json& b) {
         ASSERT_EQ(prompt(b).status, 200);
         ASSERT_EQ(cash(b, 2000).status, 201);
       },
       [this](const Json& b) { pay_prompt(b, 10000, "REXC000001"); }, "REXC000001", 10000, "confirmed", 12000, true},
      {"a prompt paid after a no-show",
       [this](const Json& b) {
         ASSERT_EQ(cash(b, 1000).status, 201);
         ASSERT_EQ(prompt(b).status, 200);
         ASSERT_EQ(move(b, "no_show").status, 200);
       },
       [this](const Json& b) { pay_prompt(b, 9000, "RNOSHOW001"); }, "RNOSHOW001", 9000, "no_show", 10000, true},
      {"C2B beyond the balance", [](const Json&) {}, [this](const Json& b) { c2b("RC2B000001", code(b), "12000"); },
       "RC2B000001", 12000, "confirmed", 12000, false},
      {"C2B for an expired booking",
       [this](const Json&) {
         clock_.advance(61);
         sweep_nights();
       },
       [this](const Json& b) { c2b("RC2B000002", code(b), "4000"); }, "RC2B000002", 4000, "expired", 4000, false},
      // The hold has passed but nothing has expired it yet: the money must
      // not revive it.
      {"C2B after the hold lapsed, before any sweep", [this](const Json&) { clock_.advance(61); },
       [this](const Json& b) { c2b("RC2B000004", code(b), "4000"); }, "RC2B000004", 4000, "expired", 4000, false},
      {"C2B within the balance", [](const Json&) {},
       [this](const Json& b) { c2b("RC2B000003", " " + code(b) + " ", "4000"); }, "RC2B000003", 4000, "confirmed", 4000,
       false},
      {"a report confirmed after a cancellation",
       [this](const Json& b) {
         ASSERT_EQ(report(b, "RREP0000A1", 4000).status, 201);
         move(b, "cancelled");
       },
       [this](const Json&) {
         for (const auto& p : pending_reports()) verify(p["id"], "confirm");
       },
       "RREP0000A1", 4000, "cancelled", 4000, false},
      {"a report confirmed beyond cash covering the balance",
       [this](const Json& b) {
         ASSERT_EQ(report(b, "RREP0000B2", 4000).status, 201);
         ASSERT_EQ(cash(b, 10000).status, 201);
       },
       [this](const Json&) {
         for (const auto& p : pending_reports()) verify(p["id"], "confirm");
       },
       "RREP0000B2", 4000, "confirmed", 14000, false},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    c.before(b);
    c.money(b);
    c.money(b);
    const auto after = exact(b);
    EXPECT_EQ(after["status"], c.status) << c.name;
    EXPECT_DOUBLE_EQ(after["amountPaid"].get<double>(), c.paid) << c.name;
    const auto payment = payment_with(b, c.receipt);
    ASSERT_TRUE(payment.is_object()) << c.name << payments_of(b).dump();
    EXPECT_EQ(payment["status"], "completed") << c.name;
    EXPECT_DOUBLE_EQ(payment["amount"].get<double>(), c.amount) << c.name;
    for (const auto& p : payments_of(b)) EXPECT_NE(p["status"], "failed") << c.name << p.dump();
    EXPECT_DOUBLE_EQ(unmatched_for(b), 0) << c.name;
    if (c.prompt) {
      EXPECT_EQ(prompt_status(b), (Json{{"status", "completed"}, {"mpesaReceiptNumber", c.receipt}})) << c.name;
    }
    // The desk refunds it from the booking's payments.
    refund_all(payment);
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid - c.amount) << c.name;
    cancel_all();
  }
}

TEST_F(FrontDeskRules, CashAndAPromptsMoneyArrivingTogetherCountOnce) {
  for (int round = 0; round < 4; ++round) {
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200);
    const auto checkout = checkout_of(id(b));
    const auto receipt = "RRACE0000" + std::to_string(round);
    const auto statuses = at_once(2, [&](int i) {
      return i == 0 ? cash(b, 10000).status : callback("stk", stk_success(checkout, 10000, receipt)).status;
    });
    // Either the cash came first and the guest's money counts on top, for a
    // refund, or the prompt paid and the cash was refused.
    EXPECT_EQ(exact(b)["amountPaid"], statuses[0] == 201 ? 20000 : 10000) << "round " << round << " " << statuses[0];
    EXPECT_TRUE(statuses[0] == 201 || statuses[0] == 400) << statuses[0];
    EXPECT_EQ(payment_with(b, receipt)["status"], "completed") << "round " << round;
    EXPECT_DOUBLE_EQ(unmatched_for(b), 0) << "round " << round;
    move(b, "cancelled");
  }
}

// Cancelled, no-show and expired stays take no new money and no room; a
// checked-out one no room. Each refusal in words, never a status code.
TEST_F(FrontDeskRules, ClosedStaysRefuseNewMoneyAndRooms) {
  const auto room = create_room(larkspur_admin_, type_, "101");
  enum class Lapse { No, Swept, NotSwept };
  struct Path {
    const char* name;
    std::vector<const char*> moves;
    Lapse lapse;
    const char* money;  // the refusal of a prompt, cash and a report; none when they are taken
    const char* room;
  };
  const std::vector<Path> paths = {
      {"cancelled",
       {"cancelled"},
       Lapse::No,
       "This booking is cancelled: it takes no more payments.",
       "A cancelled booking gets no room."},
      {"no_show",
       {"confirmed", "no_show"},
       Lapse::No,
       "This booking is a no-show: it takes no more payments.",
       "A no-show booking gets no room."},
      {"expired", {}, Lapse::Swept, "This booking has expired.", "An expired booking gets no room."},
      // The hold has passed but nothing has expired it yet: the call itself must.
      {"lapsed, not yet swept", {}, Lapse::NotSwept, "This booking has expired.", "An expired booking gets no room."},
      {"checked_out",
       {"confirmed", "checked_in", "checked_out"},
       Lapse::No,
       nullptr,
       "A checked-out booking gets no room."},
  };
  int receipts = 0;
  const std::vector<std::pair<const char*, std::function<Answer(const Json&)>>> calls = {
      {"prompt", [this](const Json& b) { return prompt(b); }},
      {"cash", [this](const Json& b) { return cash(b, 1000); }},
      {"manual report",
       [&](const Json& b) { return report(b, ("RFIN00000" + std::to_string(++receipts)).c_str(), 1000); }},
      {"room",
       [&](const Json& b) {
         return call("POST", "/api/v1/admin/bookings/" + id(b) + "/assign-room", {{"roomId", room}}, larkspur_admin_);
       }},
  };
  for (const auto& path : paths) {
    // Each call on a booking of its own, so that none sees what another did.
    for (const auto& [what, send] : calls) {
      const bool is_room = std::string(what) == "room";
      const char* refusal = is_room ? path.room : path.money;
      if (!refusal) continue;  // a checked-out guest's money: below
      const auto b = stay();
      for (const auto* m : path.moves) ASSERT_EQ(move(b, m).status, 200) << path.name << " " << m;
      if (path.lapse != Lapse::No) clock_.advance(61);
      if (path.lapse == Lapse::Swept) {
        sweep_nights();
        ASSERT_EQ(booking(larkspur_admin_, id(b))["status"], "expired");
      }
      const auto a = send(b);
      EXPECT_EQ(a.status, 409) << path.name << " " << what << a.body.dump();
      EXPECT_EQ(message(a), refusal) << path.name << " " << what;
      const auto after = exact(b);
      EXPECT_EQ(after["amountPaid"], 0) << path.name << " " << what;
      EXPECT_NE(after["status"], "pending_payment") << path.name << " " << what;
      cancel_all();  // the walk-in that ran the hold rule holds the unit
    }
  }
  EXPECT_EQ(pending_reports(), Json::array());
}

// Check-out does not look at the balance, so a guest may leave owing: the
// balance can still be settled, every way, and no further.
TEST_F(FrontDeskRules, ACheckedOutGuestStillSettlesWhatIsOwed) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> pay;
  };
  const std::vector<Case> cases = {
      {"a prompt, then paid",
       [this](const Json& b) {
         ASSERT_EQ(prompt(b).status, 200);
         EXPECT_EQ(pay_prompt(b, 10000, "ROUT000001").status, 200);
       }},
      {"cash", [this](const Json& b) { EXPECT_EQ(cash(b, 10000).status, 201); }},
      {"a manual report, then confirmed",
       [this](const Json& b) {
         ASSERT_EQ(report(b, "ROUT000002", 10000).status, 201);
         EXPECT_EQ(verify(pending_reports()[0]["id"], "confirm").status, 200);
       }},
      {"C2B", [this](const Json& b) { EXPECT_EQ(c2b("ROUT000003", code(b), "10000").status, 200); }},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    for (const auto* m : {"confirmed", "checked_in", "checked_out"}) ASSERT_EQ(move(b, m).status, 200) << m;
    c.pay(b);
    const auto after = exact(b);
    EXPECT_EQ(after["amountPaid"], 10000) << c.name;
    EXPECT_EQ(after["balanceDue"], 0) << c.name;
    EXPECT_EQ(after["status"], "checked_out") << c.name;
    // Settled: nothing more to ask.
    const auto again = prompt(b);
    EXPECT_EQ(again.status, 409) << c.name;
    EXPECT_EQ(message(again), "Nothing is owed on this booking.") << c.name;
    EXPECT_EQ(cash(b, 1).status, 400) << c.name;
    EXPECT_EQ(message(report(b, "ROUT00000X", 1)), "Nothing is owed on this booking.") << c.name;
    cancel_all();
  }
}

// Money that names no booking is linked by the code the clerk sees or by the
// booking's id, and the link expires a lapsed hold first, like every money path.
TEST_F(FrontDeskRules, LinkingTakesTheCodeOrTheId) {
  const auto other_type = make_type(willowmere_admin_, "annex", 3, 1000);
  const auto elsewhere = book(willowmere_admin_, other_type, "2030-01-10", "2030-01-12");
  struct Case {
    const char* name;
    bool lapse;  // the booking's hold passes first, unswept
    std::function<std::string(const Json&)> typed;
    int status;
    const char* booking_status;
    double paid;
  };
  const std::vector<Case> cases = {
      {"by the code, as typed", false, [](const Json& b) { return "  " + code(b) + " "; }, 201, "confirmed", 4000},
      {"by the code in lower case", false,
       [](const Json& b) {
         auto c = code(b);
         std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return std::tolower(ch); });
         return c;
       },
       201, "confirmed", 4000},
      {"by the id", false, [](const Json& b) { return id(b); }, 201, "confirmed", 4000},
      {"by the code, after the hold lapsed", true, [](const Json& b) { return code(b); }, 201, "expired", 4000},
      {"another property's code", false, [&](const Json&) { return code(elsewhere); }, 400, "pending_payment", 0},
      {"another property's id", false, [&](const Json&) { return id(elsewhere); }, 400, "pending_payment", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto b = stay();
    const auto receipt = "RLINK0000" + std::to_string(n++);
    ASSERT_EQ(c2b(receipt, "ROOM 12", "4000").status, 200);
    std::string unmatched_id;
    for (const auto& u : unmatched()) {
      if (u["mpesaReceiptNumber"] == receipt) unmatched_id = u["id"];
    }
    ASSERT_FALSE(unmatched_id.empty()) << c.name;
    if (c.lapse) clock_.advance(61);
    const auto a = link(unmatched_id, c.typed(b), larkspur_staff_);
    EXPECT_EQ(a.status, c.status) << c.name << a.body.dump();
    if (c.status == 400) {
      EXPECT_EQ(message(a), "The field 'bookingId' must name a booking of this property.") << c.name;
    }
    const auto after = exact(b);
    EXPECT_EQ(after["status"], c.booking_status) << c.name;
    EXPECT_DOUBLE_EQ(after["amountPaid"].get<double>(), c.paid) << c.name;
    EXPECT_EQ(booking(willowmere_admin_, id(elsewhere))["amountPaid"], 0) << c.name;
    if (c.status == 201) {
      EXPECT_EQ(payment_with(b, receipt)["status"], "completed") << c.name;
      EXPECT_EQ(link(unmatched_id, id(b), larkspur_staff_).status, 409) << c.name << ": linked once";
    }
    cancel_all();
  }
}

// A prompt ends on M-Pesa's word: it is asked how a prompt waiting too long
// ended, and only a result settles it.
class PromptsEnd : public FrontDeskRules {
 protected:
  void configure(config::Settings& s) override {
    FrontDeskRules::configure(s);
    use_daraja(s, fake_);
    s.prompt_timeout = 60;   // the shortest
    s.prompt_give_up = 300;  // the shortest
  }
  // Queries the fake was sent for this prompt.
  size_t queries_for(const std::string& checkout) {
    size_t n = 0;
    for (const auto& q : fake_.queries()) n += q.value("CheckoutRequestID", "") == checkout;
    return n;
  }
  // The fake takes only timestamps within 300 s of the real time: each case
  // starts 250 s before it, so it may run on past the give-up time.
  void rewind() { clock_.advance(std::time(nullptr) - 250 - clock_.now()); }
  TempDir fake_dir_;
  FakeDaraja fake_{fake_dir_.path()};
};

TEST_F(PromptsEnd, APromptIsSettledOnlyByAResult) {
  enum class Says { Result, Processing, Refused };
  struct Case {
    const char* name;
    std::int64_t waited;
    Says says;
    int code;  // with Says::Result
    const char* status;
    const char* booking_status;  // after the hold rule has run on its nights
    double paid;
    size_t queries;
  };
  const std::vector<Case> cases = {
      {"not yet due", 59, Says::Result, 0, "pending", "pending_payment", 0, 0},
      {"paid", 61, Says::Result, 0, "completed", "confirmed", 10000, 1},
      {"cancelled by the guest", 61, Says::Result, 1032, "failed", "expired", 0, 1},
      {"no answer from the phone", 61, Says::Result, 1037, "failed", "expired", 0, 1},
      {"insufficient funds", 61, Says::Result, 1, "failed", "expired", 0, 1},
      {"still being processed", 61, Says::Processing, 0, "pending", "pending_payment", 0, 1},
      {"the query refused", 61, Says::Refused, 0, "pending", "pending_payment", 0, 1},
      {"still being processed at the give-up time", 301, Says::Processing, 0, "failed", "expired", 0, 1},
      {"the query refused at the give-up time", 301, Says::Refused, 0, "failed", "expired", 0, 1},
  };
  for (const auto& c : cases) {
    rewind();
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200) << c.name;
    const auto checkout = checkout_of(id(b));
    if (c.says == Says::Result) fake_.answer_query(checkout, c.code, "as M-Pesa words it");
    if (c.says == Says::Refused) fake_.refuse_query(checkout);
    clock_.advance(c.waited);
    EXPECT_EQ(prompt_status(b)["status"], c.status) << c.name;  // the console's poll
    EXPECT_EQ(queries_for(checkout), c.queries) << c.name;
    sweep_nights();
    const auto after = exact(b);
    EXPECT_EQ(after["status"], c.booking_status) << c.name;
    EXPECT_DOUBLE_EQ(after["amountPaid"].get<double>(), c.paid) << c.name;
    if (std::string(c.status) == "pending" && c.queries > 0) {
      // Asked again at the next poll, and still waiting.
      clock_.advance(30);
      EXPECT_EQ(prompt_status(b)["status"], "pending") << c.name;
      EXPECT_EQ(queries_for(checkout), c.queries + 1) << c.name;
    }
    cancel_all();
  }
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
}

TEST_F(PromptsEnd, ACallbackAfterTheQueryAddsItsReceiptOnly) {
  const auto b = stay();
  ASSERT_EQ(prompt(b).status, 200);
  const auto checkout = checkout_of(id(b));
  fake_.answer_query(checkout, 0, "The service request is processed successfully.");
  clock_.advance(61);
  ASSERT_EQ(prompt_status(b)["status"], "completed");
  EXPECT_TRUE(prompt_status(b)["mpesaReceiptNumber"].is_null());
  ASSERT_EQ(callback("stk", stk_success(checkout, 10000, "RAFTER0001")).status, 200);
  EXPECT_EQ(prompt_status(b)["mpesaReceiptNumber"], "RAFTER0001");
  EXPECT_EQ(exact(b)["amountPaid"], 10000);
  EXPECT_TRUE(unmatched().empty());
}

// M-Pesa may decide after we gave up asking: the guest's money counts.
TEST_F(PromptsEnd, APromptClosedForWantOfAnAnswerStillTakesALateSuccess) {
  rewind();
  const auto b = stay();
  ASSERT_EQ(cash(b, 1000).status, 201);  // confirmed: no hold to lapse meanwhile
  ASSERT_EQ(prompt(b).status, 200);
  const auto checkout = checkout_of(id(b));
  clock_.advance(301);
  ASSERT_EQ(prompt_status(b)["status"], "failed");
  ASSERT_EQ(callback("stk", stk_success(checkout, 9000, "RGAVEUP001")).status, 200);
  EXPECT_EQ(prompt_status(b), (Json{{"status", "completed"}, {"mpesaReceiptNumber", "RGAVEUP001"}}));
  EXPECT_EQ(exact(b)["amountPaid"], 10000);
  EXPECT_TRUE(unmatched().empty());
  // A failure result later changes nothing.
  ASSERT_EQ(callback("stk", stk_failure(checkout, 1032)).status, 200);
  EXPECT_EQ(exact(b)["amountPaid"], 10000);
  EXPECT_EQ(prompt_status(b)["status"], "completed");
}

// The status read follows the newest prompt: an older one's result counts by
// the money rule and shows in the payments, and leaves the newest step alone.
TEST_F(PromptsEnd, TheStatusReadAnswersTheNewestPrompt) {
  struct Case {
    const char* name;
    std::function<Json(const std::string& checkout)> older_ends;
    double paid;  // afterwards, before the newest is answered
  };
  const std::vector<Case> cases = {
      {"the older one paid late", [](const std::string& c) { return stk_success(c, 9000, "ROLDER0001"); }, 10000},
      {"the older one failed late", [](const std::string& c) { return stk_failure(c, 1037); }, 1000},
  };
  int n = 0;
  for (const auto& c : cases) {
    rewind();
    const auto b = stay();
    ASSERT_EQ(cash(b, 1000).status, 201);  // confirmed: no hold to lapse meanwhile
    ASSERT_EQ(prompt(b).status, 200) << c.name;
    const auto older = checkout_of(id(b));
    clock_.advance(301);
    ASSERT_EQ(prompt_status(b)["status"], "failed") << c.name;
    ASSERT_EQ(prompt(b).status, 200) << c.name << ": the clerk tries again";
    const auto newest = checkout_of(id(b));
    ASSERT_NE(newest, older);
    ASSERT_EQ(callback("stk", c.older_ends(older)).status, 200) << c.name;
    EXPECT_EQ(prompt_status(b), (Json{{"status", "pending"}, {"mpesaReceiptNumber", nullptr}})) << c.name;
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid) << c.name;
    const auto receipt = "RNEWEST00" + std::to_string(n++);
    ASSERT_EQ(callback("stk", stk_success(newest, 9000, receipt)).status, 200) << c.name;
    EXPECT_EQ(prompt_status(b), (Json{{"status", "completed"}, {"mpesaReceiptNumber", receipt}})) << c.name;
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid + 9000) << c.name;
    cancel_all();
  }
}

TEST_F(PromptsEnd, APromptLeftWaitingAcrossARestartIsSettled) {
  const auto b = stay();
  ASSERT_EQ(prompt(b).status, 200);
  fake_.answer_query(checkout_of(id(b)), 1037, "DS timeout user cannot be reached");
  auto settings = running_->service().settings();
  running_.reset();
  clock_.advance(61);
  restart(settings);
  // Nobody polls: the sweeper settles it on its first round after the start.
  ASSERT_TRUE(running_->service().wait_for_prompt_sweeps(1, std::chrono::seconds(10)));
  EXPECT_EQ(payments_of(b)[0]["status"], "failed");
  EXPECT_EQ(fake_.queries().size(), 1u) << "asked once, by the sweeper";
  EXPECT_EQ(exact(b)["amountPaid"], 0);
}

}  // namespace
}  // namespace brimhale::testing
