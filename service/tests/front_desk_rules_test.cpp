// The front desk's money rules, over HTTP against the real service with the
// manual clock: one live prompt per booking, prompts that end, holds that
// wait for money under way, late and excess money, final statuses, manual
// reports checked when confirmed, and amounts that stay exact throughout.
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

  // Rule 7, checked after every step: each booking's amountPaid is its
  // completed payments less completed refunds, and its balance follows.
  Json exact(const Json& b) {
    const auto mismatches =
        running_->service().storage().query([](storage::Session& s) { return ledger_mismatches(s); });
    EXPECT_EQ(mismatches, std::vector<std::string>{});
    const auto now = booking(larkspur_admin_, id(b));
    const auto subtotal = now["subtotal"].get<double>();
    const auto paid = now["amountPaid"].get<double>();
    EXPECT_DOUBLE_EQ(now["balanceDue"].get<double>(), std::max(0.0, subtotal - paid)) << now.dump();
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

// Rule 1: while a prompt is out, another is refused; once it has ended, a
// new one may go. Cash stays allowed.
TEST_F(FrontDeskRules, OneLivePromptPerBooking) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> first_ends;  // what became of the first prompt
    int second;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"still waiting", [](const Json&) {}, 409, "already waiting"},
      {"cancelled on the phone", [this](const Json& b) { callback("stk", stk_failure(checkout_of(id(b)), 1032)); }, 200,
       ""},
      {"paid", [this](const Json& b) { pay_prompt(b, 10000, "RPAID00001"); }, 409, "Nothing is owed"},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200) << c.name;
    c.first_ends(b);
    const auto second = prompt(b);
    EXPECT_EQ(second.status, c.second) << c.name << second.body.dump();
    EXPECT_NE(message(second).find(c.mentions), std::string::npos) << c.name << ": " << message(second);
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

// Rule 3: the hold waits while money is under way, and lapses once it ends unpaid.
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

// Rule 4: money a booking cannot take is recorded on it as a failed payment
// and held as unmatched money of the property; it never counts.
TEST_F(FrontDeskRules, LateOrExcessMoneyIsHeldWhereStaffSeeIt) {
  struct Case {
    const char* name;
    std::function<void(const Json&)> meanwhile;  // between the prompt and its answer
    bool prompt_first;
    std::function<void(const Json&)> money;
    double paid;  // afterwards
    double held;  // listed as unmatched for this booking; 0 for none
  };
  const std::vector<Case> cases = {
      {"paid after a cancellation", [this](const Json& b) { move(b, "cancelled"); }, true,
       [this](const Json& b) { pay_prompt(b, 10000, "RLATE00002"); }, 0, 10000},
      {"paid beyond cash taken meanwhile", [this](const Json& b) { cash(b, 2000); }, true,
       [this](const Json& b) { pay_prompt(b, 10000, "REXC000001"); }, 2000, 10000},
      {"C2B beyond the balance", [](const Json&) {}, false,
       [this](const Json& b) { callback("c2b/confirmation", c2b_body("RC2B000001", code(b), "12000")); }, 0, 12000},
      {"C2B for an expired booking", [this](const Json&) { clock_.advance(61); }, false,
       [this](const Json& b) {
         walk_in(larkspur_admin_, type_, "2030-01-11", "2030-01-12");  // runs the hold rule on its nights
         callback("c2b/confirmation", c2b_body("RC2B000002", code(b), "4000"));
       },
       0, 4000},
      {"C2B after the hold lapsed, before any sweep", [this](const Json&) { clock_.advance(61); }, false,
       [this](const Json& b) { callback("c2b/confirmation", c2b_body("RC2B000004", code(b), "4000")); }, 0, 4000},
      {"C2B within the balance counts", [](const Json&) {}, false,
       [this](const Json& b) { callback("c2b/confirmation", c2b_body("RC2B000003", code(b), "4000")); }, 4000, 0},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    if (c.prompt_first) {
      ASSERT_EQ(prompt(b).status, 200) << c.name;
    }
    c.meanwhile(b);
    c.money(b);
    c.money(b);  // a repeat changes nothing
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid) << c.name;
    double held = 0;
    for (const auto& u : unmatched()) {
      if (u["billReference"] == code(b)) held += u["amount"].get<double>();
    }
    EXPECT_DOUBLE_EQ(held, c.held) << c.name;
    if (c.held > 0) {
      // The booking's own list shows the money, not counted.
      bool shown = false;
      for (const auto& p : payments_of(b)) shown |= p["status"] == "failed" && !p["mpesaReceiptNumber"].is_null();
      EXPECT_TRUE(shown) << c.name << payments_of(b).dump();
    }
    cancel_all();
  }
}

TEST_F(FrontDeskRules, CashAndAPromptsMoneyArrivingTogetherNeverOverpay) {
  for (int round = 0; round < 4; ++round) {
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200);
    const auto checkout = checkout_of(id(b));
    const auto receipt = "RRACE0000" + std::to_string(round);
    const auto statuses = at_once(2, [&](int i) {
      return i == 0 ? cash(b, 10000).status : callback("stk", stk_success(checkout, 10000, receipt)).status;
    });
    EXPECT_EQ(exact(b)["amountPaid"], 10000) << "round " << round;
    int held = 0;
    for (const auto& u : unmatched()) held += u["billReference"] == code(b);
    // Either the cash came first and the prompt's money is held, or the prompt paid and the cash was refused.
    EXPECT_EQ(held, statuses[0] == 201 ? 1 : 0) << "round " << round << " cash " << statuses[0];
    move(b, "cancelled");
  }
}

// Rule 5: final statuses take no prompt, cash, manual report or room.
TEST_F(FrontDeskRules, FinalStatusesRefuseMoneyAndRooms) {
  const auto room = create_room(larkspur_admin_, type_, "101");
  enum class Lapse { No, Swept, NotSwept };
  struct Path {
    const char* name;
    std::vector<const char*> moves;
    Lapse lapse;
  };
  const std::vector<Path> paths = {
      {"cancelled", {"cancelled"}, Lapse::No},
      {"no_show", {"confirmed", "no_show"}, Lapse::No},
      {"checked_out", {"confirmed", "checked_in", "checked_out"}, Lapse::No},
      {"expired", {}, Lapse::Swept},
      // The hold has passed but nothing has expired it yet: the call itself must.
      {"lapsed, not yet swept", {}, Lapse::NotSwept},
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
      const auto b = stay();
      for (const auto* m : path.moves) ASSERT_EQ(move(b, m).status, 200) << path.name << " " << m;
      if (path.lapse != Lapse::No) clock_.advance(61);
      if (path.lapse == Lapse::Swept) {
        walk_in(larkspur_admin_, type_, "2030-01-11", "2030-01-12");  // runs the hold rule on its nights
        ASSERT_EQ(booking(larkspur_admin_, id(b))["status"], "expired");
      }
      const auto a = send(b);
      EXPECT_EQ(a.status, 409) << path.name << " " << what << a.body.dump();
      EXPECT_FALSE(message(a).empty()) << path.name << " " << what;
      const auto after = exact(b);
      EXPECT_EQ(after["amountPaid"], 0) << path.name << " " << what;
      EXPECT_NE(after["status"], "pending_payment") << path.name << " " << what;
      cancel_all();  // the walk-in that ran the hold rule holds the unit
    }
  }
  EXPECT_EQ(pending_reports(), Json::array());
}

// Rule 6: a manual report is checked against the balance when it is confirmed.
TEST_F(FrontDeskRules, ConfirmingAReportReadsTheBalanceThen) {
  const auto small = make_type(larkspur_admin_, "cabin", 9, 100);  // 200 for two nights
  struct Case {
    const char* name;
    std::function<void(const Json&)> meanwhile;  // after both reports were filed
    double paid;
    double held;
  };
  const std::vector<Case> cases = {
      {"the second report of 150 on 200", [](const Json&) {}, 150, 150},
      {"cash covering the balance", [this](const Json& b) { cash(b, 200); }, 200, 300},
      {"cancelled before confirmation", [this](const Json& b) { move(b, "cancelled"); }, 0, 300},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto b = book(larkspur_admin_, small, "2030-01-10", "2030-01-12");
    ASSERT_EQ(report(b, ("RREP00" + std::to_string(n++) + "A1").c_str(), 150).status, 201);
    ASSERT_EQ(report(b, ("RREP00" + std::to_string(n++) + "B2").c_str(), 150).status, 201);
    c.meanwhile(b);
    for (const auto& p : pending_reports()) EXPECT_EQ(verify(p["id"], "confirm").status, 200) << c.name;
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid) << c.name;
    double held = 0;
    for (const auto& u : unmatched()) {
      if (u["billReference"] == code(b)) held += u["amount"].get<double>();
    }
    EXPECT_DOUBLE_EQ(held, c.held) << c.name;
  }
}

TEST_F(FrontDeskRules, ParallelConfirmationsApplyOneReport) {
  const auto small = make_type(larkspur_admin_, "cabin", 9, 100);
  const auto b = book(larkspur_admin_, small, "2030-01-10", "2030-01-12");
  ASSERT_EQ(report(b, "RPAR0000A1", 150).status, 201);
  ASSERT_EQ(report(b, "RPAR0000B2", 150).status, 201);
  const auto reports = pending_reports();
  ASSERT_EQ(reports.size(), 2u);
  const auto statuses = at_once(2, [&](int i) { return verify(reports[i]["id"], "confirm").status; });
  EXPECT_EQ(count(statuses, 200), 2);
  EXPECT_EQ(exact(b)["amountPaid"], 150);
  int completed = 0;
  for (const auto& p : payments_of(b)) completed += p["status"] == "completed";
  EXPECT_EQ(completed, 1);
  ASSERT_EQ(unmatched().size(), 1u);
  EXPECT_EQ(unmatched()[0]["amount"], 150);
}

// Rule 2: a prompt that waits too long is settled by asking Daraja.
class PromptsEnd : public FrontDeskRules {
 protected:
  void configure(config::Settings& s) override {
    FrontDeskRules::configure(s);
    use_daraja(s, fake_);
    s.payment_hold = 3600;
    s.prompt_timeout = 60;  // the shortest; the fake checks that the time is now, give or take 300 s
  }
  // Queries the fake was sent for this prompt.
  size_t queries_for(const std::string& checkout) {
    size_t n = 0;
    for (const auto& q : fake_.queries()) n += q.value("CheckoutRequestID", "") == checkout;
    return n;
  }
  TempDir fake_dir_;
  FakeDaraja fake_{fake_dir_.path()};
};

TEST_F(PromptsEnd, AnOverduePromptIsSettledByDarajasAnswer) {
  struct Case {
    const char* name;
    std::int64_t waited;
    std::optional<std::pair<int, const char*>> daraja_says;  // none: it cannot say yet
    const char* status;
    double paid;
    size_t queries;
  };
  const std::vector<Case> cases = {
      {"not yet due", 59, std::pair{0, "The service request is processed successfully."}, "pending", 0, 0},
      {"paid", 61, std::pair{0, "The service request is processed successfully."}, "completed", 10000, 1},
      {"cancelled by the guest", 61, std::pair{1032, "Request cancelled by user"}, "failed", 0, 1},
      {"Daraja cannot say", 61, std::nullopt, "failed", 0, 1},
  };
  for (const auto& c : cases) {
    const auto b = stay();
    ASSERT_EQ(prompt(b).status, 200) << c.name;
    const auto checkout = checkout_of(id(b));
    if (c.daraja_says) fake_.answer_query(checkout, c.daraja_says->first, c.daraja_says->second);
    clock_.advance(c.waited);
    EXPECT_EQ(prompt_status(b)["status"], c.status) << c.name;  // the console's poll
    EXPECT_EQ(queries_for(checkout), c.queries) << c.name;
    EXPECT_DOUBLE_EQ(exact(b)["amountPaid"].get<double>(), c.paid) << c.name;
    if (std::string(c.status) != "pending") {
      EXPECT_EQ(prompt(b).status, c.paid > 0 ? 409 : 200) << c.name;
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

TEST_F(PromptsEnd, APromptLeftWaitingAcrossARestartIsSettled) {
  const auto b = stay();
  ASSERT_EQ(prompt(b).status, 200);
  fake_.answer_query(checkout_of(id(b)), 1037, "DS timeout user cannot be reached");
  auto settings = running_->service().settings();
  running_.reset();
  clock_.advance(61);
  restart(settings);
  // Nobody polls: the sweeper settles it on its first round after the start.
  std::string status;
  for (int i = 0; i < 500 && status != "failed"; ++i) {
    status = payments_of(b)[0]["status"].get<std::string>();
    if (status != "failed") std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, "failed");
  EXPECT_EQ(fake_.queries().size(), 1u) << "asked once, by the sweeper";
  EXPECT_EQ(exact(b)["amountPaid"], 0);
}

}  // namespace
}  // namespace brimhale::testing
