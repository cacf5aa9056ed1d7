/*
 * Acts as Daraja inside the process. stk_push checks a prompt, settles its outcome at once from
 * the phone number, and queues the callback body with a due time. The same outcome is kept by
 * checkout id, so stk_query can answer. A worker thread, started in the constructor, posts each
 * queued body once it is due. mutex_ guards pending_, outcomes_ and stopping_, and wake_ rouses
 * the worker when work is added or on shutdown.
 */
#include "mpesa/simulator.hpp"

#include <sodium.h>

#include <algorithm>
#include <ctime>

#include "mpesa/encoding.hpp"
#include "mpesa/web.hpp"

namespace brimhale::mpesa {
namespace {

std::string random_text(size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // sizeof kAlphabet counts the terminating NUL, so subtracting 1 keeps the draw inside the
  // letters; randombytes_uniform gives each of them the same chance.
  for (size_t i = 0; i < length; ++i) out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return out;
}

void post_over_http(const std::string& url, const Json& body) {
  WebCall call;
  call.method = "POST";
  call.url = url;
  call.headers = {{"Content-Type", "application/json"}};
  call.body = body.dump();
  // Nothing is returned and no retry is made: a failed post leaves the prompt as it was, and only
  // a query tells how it ended.
  call.require_tls = false;  // the service's own address, often plain http on this machine
  call.timeout_seconds = 10;
  (void)perform(call);  // nobody to tell; the payment simply stays pending
}

std::int64_t unix_now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

// worker_ is the last member declared, so it is built last and run() starts only after the mutex,
// queue and deliver_ exist. An empty deliver falls back to posting over HTTP.
Simulator::Simulator(std::chrono::milliseconds delay, Deliver deliver)
    : delay_(delay), deliver_(deliver ? std::move(deliver) : Deliver(post_over_http)), worker_([this] { run(); }) {}

Simulator::~Simulator() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock so the worker cannot check it and then miss the notify that
    // follows.
    stopping_ = true;
  }
  wake_.notify_all();
  // join waits for a delivery already under way. Callbacks still queued are dropped.
  worker_.join();
}

bool Simulator::simulated_failure(const std::string& phone) {
  return phone.ends_with("000");
}

Outcome<StkAccepted> Simulator::stk_push(const StkPush& push) {
  using R = Outcome<StkAccepted>;
  // The same checks Daraja makes, so the simulator refuses what Daraja would.
  if (push.phone.size() != 12 || !push.phone.starts_with("254")) return R::failure("Invalid PhoneNumber");
  if (push.amount < 1) return R::failure("Invalid Amount");
  if (push.account_reference.empty() || push.account_reference.size() > kMaxAccountReference) {
    return R::failure("Invalid AccountReference");
  }
  if (push.callback_url.empty()) return R::failure("Invalid CallBackURL");

  // The ids are random and start with "sim", which sets them apart from ids Daraja hands out.
  StkAccepted accepted{"sim-" + random_text(12), "ws_CO_sim_" + random_text(16),
                       "Success. Request accepted for processing"};
  Json callback;
  if (simulated_failure(push.phone)) {
    callback = {{"MerchantRequestID", accepted.merchant_request_id},
                {"CheckoutRequestID", accepted.checkout_request_id},
                {"ResultCode", 1032},
                {"ResultDesc", "Request cancelled by user"}};
  } else {
    const Json items = Json::array({
        {{"Name", "Amount"}, {"Value", push.amount}},
        {{"Name", "MpesaReceiptNumber"}, {"Value", "S" + random_text(9)}},
        {{"Name", "TransactionDate"}, {"Value", std::stoll(daraja_timestamp(unix_now()))}},
        {{"Name", "PhoneNumber"}, {"Value", std::stoll(push.phone)}},
    });
    callback = {{"MerchantRequestID", accepted.merchant_request_id},
                {"CheckoutRequestID", accepted.checkout_request_id},
                {"ResultCode", 0},
                {"ResultDesc", "The service request is processed successfully."},
                {"CallbackMetadata", {{"Item", items}}}};
  }
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Outcomes are pruned only here, once they are an hour past due. A query for a pruned id then
    // gets "could not ask", like an unknown one.
    std::erase_if(outcomes_, [&](const auto& entry) { return entry.second.due + std::chrono::hours(1) < now; });
    // The result code and text are taken from the callback just built, so a query and the callback
    // always agree. For example, a phone ending in 000 gets 1032 on both paths.
    outcomes_[accepted.checkout_request_id] = {now + delay_, callback["ResultCode"].get<std::int64_t>(),
                                               callback["ResultDesc"].get<std::string>()};
    // The queued body wraps the callback as Body.stkCallback. Its due time is the same as the
    // outcome's, so the callback and the query's result become visible at the same moment.
    pending_.push_back({now + delay_, push.callback_url, Json{{"Body", {{"stkCallback", callback}}}}});
  }
  wake_.notify_all();
  return accepted;
}

StkQueryAnswer Simulator::stk_query(const std::string& checkout_request_id) {
  std::lock_guard lock(mutex_);
  const auto it = outcomes_.find(checkout_request_id);
  if (it == outcomes_.end()) return StkQueryAnswer::unasked("No such prompt (simulated)");
  // As Daraja: "being processed" until the prompt has ended on the phone.
  if (std::chrono::steady_clock::now() < it->second.due) {
    return StkQueryAnswer::processing("The transaction is being processed");
  }
  return StkQueryAnswer::ended({checkout_request_id, it->second.result_code, it->second.result_desc});
}

Outcome<std::string> Simulator::register_c2b(const C2bRegistration& registration) {
  if (registration.confirmation_url.empty() || registration.validation_url.empty()) {
    return Outcome<std::string>::failure("Invalid URL");
  }
  return std::string("Success (simulated)");
}

// The loop always takes the earliest due item, not the oldest queued one. It re-checks stopping_
// after every wake, whether it was notified, timed out or woke spuriously.
void Simulator::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto next = std::min_element(pending_.begin(), pending_.end(),
                                 [](const Pending& a, const Pending& b) { return a.due < b.due; });
    if (std::chrono::steady_clock::now() < next->due) {
      // A new push with an earlier due time calls notify_all, which ends this wait early so the
      // loop recomputes the earliest item.
      wake_.wait_until(lock, next->due);
      continue;
    }
    Pending item = std::move(*next);
    pending_.erase(next);
    // The lock is released while delivering, so a slow callback does not block stk_push or
    // stk_query. The item has already been removed, so it is posted only once.
    lock.unlock();
    deliver_(item.url, item.body);
    lock.lock();
  }
}

}  // namespace brimhale::mpesa
