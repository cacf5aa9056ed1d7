/*
 * Exercises the M-Pesa clients in two ways. DarajaClient runs against a local FakeDaraja server
 * that records token, STK push, STK query and C2B registration requests. Simulator answers pushes
 * itself and later posts a callback through a delivery function. DarajaClient reads time from the
 * fixture's now_ counter, so token expiry is tested by advancing that counter instead of waiting.
 * Simulator tests collect callbacks in an Inbox and wait on its condition variable, because
 * delivery comes after the configured delay.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "common/crypto.hpp"
#include "fake_daraja.hpp"
#include "mpesa/daraja_client.hpp"
#include "mpesa/factory.hpp"
#include "mpesa/simulator.hpp"
#include "service_fixture.hpp"

namespace brimhale::mpesa {
namespace {

using testing::FakeDaraja;
using testing::TempDir;

// The phone defaults to the 254 form that the simulator accepts. The amount 1500 comes back in its
// callback as 150000 hundredths.
StkPush a_push(std::string phone = "254712345678") {
  return {std::move(phone), 1500, "ABCD2345", "Booking ABCD2345",
          "https://hotel.example/api/v1/payments/callbacks/stk/s3cr3t"};
}

class DarajaClientTest : public ::testing::Test {
 protected:
  void SetUp() override { common::init_crypto(); }

  DarajaAccount account() const {
    return {fake_.base_url(),           fake_.account().consumer_key, fake_.account().consumer_secret,
            fake_.account().short_code, fake_.account().pass_key,     kPayBill,
            fake_.ca_file().string()};
  }
  // The clock lambda reads now_ on every call, so a test that advances now_ affects a client that
  // is already built.
  DarajaClient client() {
    return DarajaClient(account(), [this] { return now_.load(); });
  }

  TempDir dir_;
  // dir_ is declared before fake_, so the temporary directory is built before the fake server and
  // destroyed after it.
  FakeDaraja fake_{dir_.path()};
  std::atomic<std::int64_t> now_{static_cast<std::int64_t>(std::time(nullptr))};
};

TEST_F(DarajaClientTest, StkPushSendsWhatDarajaDemandsAndReadsTheIds) {
  auto c = client();
  const auto accepted = c.stk_push(a_push());
  ASSERT_TRUE(accepted) << accepted.error();
  // An empty problems list means the fake found nothing wrong in the requests it received.
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  EXPECT_FALSE(accepted->checkout_request_id.empty());
  EXPECT_FALSE(accepted->merchant_request_id.empty());
  const auto sent = fake_.stk_requests().at(0);
  EXPECT_EQ(sent["Amount"], 1500);
  EXPECT_EQ(sent["AccountReference"], "ABCD2345");
  EXPECT_EQ(sent["PhoneNumber"], "254712345678");
  EXPECT_EQ(sent["CallBackURL"], "https://hotel.example/api/v1/payments/callbacks/stk/s3cr3t");
}

TEST_F(DarajaClientTest, TokenIsCachedUntilShortlyBeforeItExpires) {
  // Trace with expires_in 120: after 59 seconds, 61 remain and the cached token is still used;
  // after 61 seconds, only 59 remain and a new token is fetched.
  fake_.set_expires_in("120");
  auto c = client();
  ASSERT_TRUE(c.stk_push(a_push()));
  ASSERT_TRUE(c.stk_push(a_push()));
  EXPECT_EQ(fake_.token_calls(), 1);
  now_ += 59;  // a minute before expiry is the last moment it is used
  ASSERT_TRUE(c.stk_push(a_push()));
  EXPECT_EQ(fake_.token_calls(), 1);
  now_ += 2;  // within a minute of expiry: renewed
  ASSERT_TRUE(c.stk_push(a_push()));
  EXPECT_EQ(fake_.token_calls(), 2);
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
}

TEST_F(DarajaClientTest, ATokenDarajaDroppedIsRenewedOnceAndTheCallRepeated) {
  auto c = client();
  ASSERT_TRUE(c.stk_push(a_push()));
  // The fake now rejects the cached token. The two token calls and two recorded pushes below show
  // one renewal followed by one successful repeat of the push.
  fake_.revoke_tokens();
  const auto again = c.stk_push(a_push());
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(fake_.token_calls(), 2);
  EXPECT_EQ(fake_.stk_requests().size(), 2u);
}

TEST_F(DarajaClientTest, WrongCredentialsAreAFailureThatShowsNoSecret) {
  auto acc = account();
  acc.consumer_secret = "not-the-secret";
  DarajaClient c(acc, [this] { return now_.load(); });
  const auto r = c.stk_push(a_push());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("Invalid Authentication passed"), std::string::npos) << r.error();
  // The error must carry the fake's reason without containing the wrong secret, and no push is
  // sent without a token.
  EXPECT_EQ(r.error().find("not-the-secret"), std::string::npos);
  EXPECT_TRUE(fake_.stk_requests().empty());
}

TEST_F(DarajaClientTest, DarajasRefusalMessageComesBack) {
  fake_.refuse_next_stk("Merchant does not exist");
  auto c = client();
  const auto r = c.stk_push(a_push());
  ASSERT_FALSE(r);
  // The refusal text from Daraja is returned behind a fixed prefix.
  EXPECT_EQ(r.error(), "M-Pesa refused the prompt: Merchant does not exist");
}

TEST_F(DarajaClientTest, ThePeerIsVerified) {
  auto acc = account();
  acc.ca_file.clear();  // the system's trust store does not know the fake
  DarajaClient c(acc, [this] { return now_.load(); });
  const auto r = c.stk_push(a_push());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("could not be reached"), std::string::npos) << r.error();
  // No token request reached the fake, so the connection failed before any HTTP exchange.
  EXPECT_EQ(fake_.token_calls(), 0);
}

TEST_F(DarajaClientTest, PlainHttpIsRefused) {
  auto acc = account();
  acc.base_url = "http://127.0.0.1:1";
  DarajaClient c(acc, [this] { return now_.load(); });
  EXPECT_FALSE(c.stk_push(a_push()));
}

TEST_F(DarajaClientTest, RegistersC2bAddresses) {
  auto c = client();
  const auto r = c.register_c2b({"https://hotel.example/api/v1/payments/callbacks/c2b/confirm/k",
                                 "https://hotel.example/api/v1/payments/callbacks/c2b/validate/k", "Completed"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  ASSERT_EQ(fake_.registrations().size(), 1u);
  // The registration carries the account's short code.
  EXPECT_EQ(fake_.registrations()[0]["ShortCode"], fake_.account().short_code);
}

TEST_F(DarajaClientTest, StkQueryTellsAResultFromStillProcessingFromCouldNotAsk) {
  using Kind = StkQueryAnswer::Kind;
  auto c = client();
  const auto accepted = c.stk_push(a_push());
  ASSERT_TRUE(accepted) << accepted.error();
  // Before any answer is set, the fake reports the push as still being processed.
  const auto waiting = c.stk_query(accepted->checkout_request_id);
  EXPECT_EQ(waiting.kind, Kind::StillProcessing) << waiting.reason;
  EXPECT_NE(waiting.reason.find("being processed"), std::string::npos) << waiting.reason;
  fake_.refuse_query(accepted->checkout_request_id);
  const auto refused = c.stk_query(accepted->checkout_request_id);
  // A refused query counts as could-not-ask, which is kept apart from a final result.
  EXPECT_EQ(refused.kind, Kind::CouldNotAsk) << refused.reason;
  EXPECT_NE(refused.reason.find("Invalid CheckoutRequestID"), std::string::npos) << refused.reason;
  fake_.answer_query(accepted->checkout_request_id, 1032, "Request cancelled by user");
  const auto ended = c.stk_query(accepted->checkout_request_id);
  ASSERT_EQ(ended.kind, Kind::Result) << ended.reason;
  EXPECT_EQ(ended.result.result_code, 1032);  // Daraja writes it as text
  EXPECT_FALSE(ended.result.paid());
  EXPECT_EQ(ended.result.result_desc, "Request cancelled by user");
  EXPECT_EQ(fake_.problems(), std::vector<std::string>{});
  // All three queries reached the fake, and the first names the push's checkout id.
  ASSERT_EQ(fake_.queries().size(), 3u);
  EXPECT_EQ(fake_.queries()[0]["CheckoutRequestID"], accepted->checkout_request_id);
}

TEST_F(DarajaClientTest, FactoryPicksTheSimulatorWithoutCredentials) {
  auto acc = account();
  // Full credentials give a real client, and clearing both key and secret gives the simulator. The
  // clock and the 1 ms delay play no part in these checks.
  EXPECT_FALSE(make_client(
                   acc, [] { return 0; }, std::chrono::milliseconds(1))
                   ->simulated());
  acc.consumer_key.clear();
  acc.consumer_secret.clear();
  EXPECT_TRUE(make_client(
                  acc, [] { return 0; }, std::chrono::milliseconds(1))
                  ->simulated());
}

// What the simulator posted, with a way to wait for it.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<std::string, Json>> posts;

  // The returned function captures this, so the Inbox must outlive any simulator holding it; each
  // test declares its Inbox first for that reason.
  Simulator::Deliver deliver() {
    return [this](const std::string& url, const Json& body) {
      std::lock_guard lock(mutex);
      posts.emplace_back(url, body);
      arrived.notify_all();
    };
  }
  // Waits up to five seconds for at least n posts. The predicate guards against spurious wakeups,
  // and the result is false on timeout.
  bool wait_for(size_t n) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(5), [&] { return posts.size() >= n; });
  }
};

TEST(SimulatorTest, AnswersAndThenCallsBackWithAReceipt) {
  common::init_crypto();
  Inbox inbox;
  // The callback goes out only after the 20 ms delay, so the test waits on the inbox before
  // reading it.
  Simulator sim(std::chrono::milliseconds(20), inbox.deliver());
  const auto accepted = sim.stk_push(a_push());
  ASSERT_TRUE(accepted) << accepted.error();
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.posts[0].first, a_push().callback_url);
  const auto result = parse_stk_callback(inbox.posts[0].second);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->succeeded());
  EXPECT_EQ(result->checkout_request_id, accepted->checkout_request_id);
  // 1500 pushed comes back as 150000 in hundredths, and a successful callback carries a
  // 10-character receipt.
  EXPECT_EQ(result->amount, 150000);
  EXPECT_TRUE(result->receipt && result->receipt->size() == 10);
  EXPECT_EQ(result->phone, "254712345678");
}

TEST(SimulatorTest, ANumberEndingIn000IsCancelledByTheUser) {
  common::init_crypto();
  Inbox inbox;
  Simulator sim(std::chrono::milliseconds(1), inbox.deliver());
  // A number ending in 000 makes the simulator answer with code 1032 and no receipt.
  ASSERT_TRUE(sim.stk_push(a_push("254712345000")));
  ASSERT_TRUE(inbox.wait_for(1));
  const auto result = parse_stk_callback(inbox.posts[0].second);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result_code, 1032);
  EXPECT_FALSE(result->receipt);
}

TEST(SimulatorTest, RefusesWhatDarajaWouldRefuse) {
  common::init_crypto();
  Inbox inbox;
  Simulator sim(std::chrono::milliseconds(1), inbox.deliver());
  auto no_amount = a_push();
  no_amount.amount = 0;
  auto long_reference = a_push();
  long_reference.account_reference = "ABCDEFGHJKMNP";
  // A local 07 number, a zero amount and a 13-character reference are each refused, while the
  // 8-character default reference is accepted elsewhere.
  for (const auto& push : {a_push("0712345678"), no_amount, long_reference}) EXPECT_FALSE(sim.stk_push(push));
}

TEST(SimulatorTest, ItsQuerySaysWhatItsCallbackSaysOnceDue) {
  common::init_crypto();
  Inbox inbox;
  // With an hour's delay the callback never falls due during the test, so queries see the pending
  // state.
  Simulator late(std::chrono::hours(1), inbox.deliver());
  const auto waiting = late.stk_push(a_push());
  ASSERT_TRUE(waiting);
  EXPECT_EQ(late.stk_query(waiting->checkout_request_id).kind, StkQueryAnswer::Kind::StillProcessing);
  EXPECT_EQ(late.stk_query(waiting->checkout_request_id).reason, "The transaction is being processed");
  // An id the simulator never issued gives CouldNotAsk rather than StillProcessing.
  EXPECT_EQ(late.stk_query("ws_CO_unknown").kind, StkQueryAnswer::Kind::CouldNotAsk);
  Simulator sim(std::chrono::milliseconds(1), inbox.deliver());
  const auto paid = sim.stk_push(a_push());
  const auto cancelled = sim.stk_push(a_push("254712345000"));
  ASSERT_TRUE(paid && cancelled);
  // Once both callbacks have been posted, queries report the same outcomes: paid for one and 1032
  // for the other.
  ASSERT_TRUE(inbox.wait_for(2));
  const auto a = sim.stk_query(paid->checkout_request_id);
  const auto b = sim.stk_query(cancelled->checkout_request_id);
  ASSERT_EQ(a.kind, StkQueryAnswer::Kind::Result);
  ASSERT_EQ(b.kind, StkQueryAnswer::Kind::Result);
  EXPECT_TRUE(a.result.paid());
  EXPECT_EQ(b.result.result_code, 1032);
}

TEST(SimulatorTest, StoppingDropsCallbacksNotYetDue) {
  common::init_crypto();
  Inbox inbox;
  {
    Simulator sim(std::chrono::hours(1), inbox.deliver());
    ASSERT_TRUE(sim.stk_push(a_push()));
  }
  EXPECT_TRUE(inbox.posts.empty());
}

}  // namespace
}  // namespace brimhale::mpesa
