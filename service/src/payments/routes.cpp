/*
 * Wires the payment HTTP routes to the payment domain. Each handler follows one path: throttling
 * for public calls, body parsing and validation, then the domain call inside storage.change for
 * writes or storage.query for reads, and finally the refusal or value turned into a Reply. Staff
 * routes act on ctx.property_id under role checks, while Daraja's callbacks are answered with bare
 * JSON. The prompt route spreads its work over separate units of work around the M-Pesa call, so
 * none stays open while M-Pesa answers.
 */
#include "payments/routes.hpp"

#include "http/json_body.hpp"
#include "mpesa/messages.hpp"
#include "payments/callbacks.hpp"
#include "payments/domain.hpp"
#include "payments/json.hpp"
#include "payments/prompt_ending.hpp"
#include "payments/status.hpp"
#include "payments/validation.hpp"

namespace brimhale::payments {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

// Staff routes need the Operate capability within the caller's property, while registering C2B
// addresses needs a global capability.
const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);
const auto kRegister = http::requires_role(http::Capability::RegisterPaymentCallbacks, http::Scope::Global);

// Retry-After carries the seconds the limiter reported; for example, 30 becomes the header value
// "30".
Reply too_many(std::int64_t retry_after) {
  auto reply = Reply::error(429, "TOO_MANY_ATTEMPTS", "Too many requests. Try again later.");
  reply.headers.emplace_back("Retry-After", std::to_string(retry_after));
  return reply;
}

// Public calls are counted per kind and client address.
std::optional<Reply> throttled(RouteDeps& d, const http::Context& ctx, const char* kind) {
  // The key joins kind and address, as in "prompt|" followed by the client address, so prompts,
  // status checks and reports from one address are counted apart. retry_after holds what allow
  // left in it when it refuses.
  std::int64_t retry_after = 0;
  if (d.public_calls.allow(std::string(kind) + "|" + ctx.request.client_address, d.clock.now(), retry_after))
    return std::nullopt;
  return too_many(retry_after);
}

Reply provider_failure(const std::string& message) {
  return Reply::error(502, "PAYMENT_PROVIDER_ERROR", message);
}

// Daraja's own answers are bare JSON, not our envelope.
Reply bare(const Json& body, int status = 200) {
  Reply r;
  r.status = status;
  r.body = body.dump();
  return r;
}

// A bad filter is refused before storage is touched. A filter naming another property's booking is
// refused by list_payments.
Reply list(RouteDeps& d, http::Context& ctx) {
  const auto filter = read_payment_filter(ctx);
  if (!filter) return filter.refusal();
  const auto payments = d.storage.query([&](Session& s) { return list_payments(s, ctx.property_id, *filter); });
  if (!payments) return payments.refusal();
  auto data = Json::array();
  for (const auto& p : *payments) data.push_back(to_json(p));
  return Reply::ok(std::move(data));
}

// The booking id comes from the path, and the amount and type come from the body, which is read
// before any unit of work opens; success answers 201.
Reply record_payment(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto cash = read_cash(body->json());
  if (!cash) return cash.refusal();
  const auto payment = d.storage.change([&](Session& s) {
    return record_cash(s, ctx.property_id, ctx.param("id"), cash->amount, cash->type, d.clock.now());
  });
  if (!payment) return payment.refusal();
  return Reply::ok(to_json(*payment), 201);
}

// Only the action is read here; whether the payment is a pending manual one of this property is
// left to verify_manual.
Reply verify(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto action = read_verify_action(body->json());
  if (!action) return action.refusal();
  const auto payment = d.storage.change(
      [&](Session& s) { return verify_manual(s, ctx.property_id, ctx.param("id"), *action, d.clock.now()); });
  if (!payment) return payment.refusal();
  return Reply::ok(to_json(*payment));
}

// The caller's user id is stored as who asked for the refund.
Reply refund(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto input = read_refund(body->json());
  if (!input) return input.refusal();
  const auto created = d.storage.change([&](Session& s) {
    return create_refund(s, ctx.property_id, ctx.param("id"), input->amount, input->reason, ctx.caller->user_id,
                         d.clock.now());
  });
  if (!created) return created.refusal();
  return Reply::ok(to_json(*created), 201);
}

Reply refund_status(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto status = read_refund_status(body->json());
  if (!status) return status.refusal();
  const auto refund = d.storage.change(
      [&](Session& s) { return settle_refund(s, ctx.property_id, ctx.param("id"), *status, d.clock.now()); });
  if (!refund) return refund.refusal();
  return Reply::ok(to_json(*refund));
}

// list_unmatched returns a plain vector, so there is no refusal to pass on.
Reply unmatched(RouteDeps& d, http::Context& ctx) {
  const auto rows = d.storage.query([&](Session& s) { return list_unmatched(s, ctx.property_id); });
  auto data = Json::array();
  for (const auto& u : rows) data.push_back(to_json(u));
  return Reply::ok(std::move(data));
}

Reply link(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto booking_id = read_link(body->json());
  if (!booking_id) return booking_id.refusal();
  const auto payment = d.storage.change(
      [&](Session& s) { return link_unmatched(s, ctx.property_id, ctx.param("id"), *booking_id, d.clock.now()); });
  if (!payment) return payment.refusal();
  return Reply::ok(to_json(*payment), 201);
}

// Registers both C2B addresses, each carrying the callback secret. The base is kept only after
// M-Pesa accepts, so a failed registration answers 502 and leaves the stored base as it was.
Reply register_c2b(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto base = read_callback_base(body->json());
  if (!base) return base.refusal();
  const auto answer = d.mpesa.register_c2b(
      {c2b_confirmation_url(*base, d.callback_secret), c2b_validation_url(*base, d.callback_secret), "Completed"});
  if (!answer) return provider_failure(answer.error());
  d.storage.change([&](Session& s) { keep_callback_base(s, callback_base_of(*base)); });
  return Reply::ok({{"responseDescription", *answer}});
}

Reply stk_push(RouteDeps& d, http::Context& ctx) {
  if (auto refused = throttled(d, ctx, "prompt")) return *refused;
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto input = read_prompt(body->json());
  if (!input) return input.refusal();
  // A prompt left waiting past its time is settled first, so it does not
  // hold up a new one.
  settle_overdue_prompt(d.storage, d.mpesa, d.clock, d.prompt_times, input->booking_code);
  // Builds the STK callback address from the base kept by the last registration, or from
  // d.callback_base until one is kept.
  const auto callback = stk_callback_url(d.storage.query([&](Session& s) { return callback_base(s, d.callback_base); }),
                                         d.callback_secret);
  // The prompt is recorded as "initiated" and committed in its own unit of work before the push,
  // so the record exists while the call is under way.
  const auto prompt = d.storage.change([&](Session& s) {
    return prepare_prompt(s, input->booking_code, input->phone, input->amount_type, callback, d.clock.now());
  });
  if (!prompt) return prompt.refusal();
  // The call to M-Pesa runs outside any unit of work: it can take seconds.
  const auto accepted = d.mpesa.stk_push(prompt->push);
  // A refused push marks the payment with M-Pesa's error text and answers 502 with the same text.
  if (!accepted) {
    d.storage.change([&](Session& s) { prompt_refused(s, prompt->payment.id, accepted.error()); });
    return provider_failure(accepted.error());
  }
  // The acceptance is stored in a fresh unit of work, and the callback may already have arrived by
  // then.
  d.storage.change([&](Session& s) { prompt_accepted(s, prompt->payment.id, *accepted, d.clock.now()); });
  // The reply states pending together with M-Pesa's customer message, not the stored payment
  // record.
  return Reply::ok({{"status", kPending}, {"customerMessage", accepted->customer_message}});
}

Reply status(RouteDeps& d, http::Context& ctx) {
  if (auto refused = throttled(d, ctx, "status")) return *refused;
  // Settling an overdue prompt first means the status read next already reflects M-Pesa's answer
  // for a prompt past its timeout.
  settle_overdue_prompt(d.storage, d.mpesa, d.clock, d.prompt_times, ctx.param("bookingCode"));
  const auto payment = d.storage.query([&](Session& s) { return prompt_status(s, ctx.param("bookingCode")); });
  if (!payment) return payment.refusal();
  return Reply::ok(to_status_json(*payment));
}

Reply report(RouteDeps& d, http::Context& ctx) {
  if (auto refused = throttled(d, ctx, "report")) return *refused;
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto input = read_manual_report(body->json());
  if (!input) return input.refusal();
  const auto payment = d.storage.change([&](Session& s) { return report_manual(s, *input, d.clock.now()); });
  if (!payment) return payment.refusal();
  // Only the status goes back to the public caller.
  return Reply::ok({{"status", payment->status}}, 201);
}

// Callbacks: the router admits them only with the callback secret in the
// address, the one proof an unsigned callback can carry.
Reply stk_callback(RouteDeps& d, http::Context& ctx) {
  // Parsing with exceptions off keeps malformed JSON from throwing; the parser's error reaches the
  // caller inside a domain::invalid refusal.
  const auto result = mpesa::parse_stk_callback(Json::parse(ctx.request.body, nullptr, false));
  if (!result) return domain::invalid("Not an STK callback: " + result.error() + ".");
  // A repeated result changes nothing, so Daraja's retries get the same answer as the first
  // delivery.
  d.storage.change([&](Session& s) { apply_stk_result(s, *result, d.clock.now()); });
  return bare(mpesa::stk_callback_answer());
}

Reply c2b_validation(RouteDeps&, http::Context& ctx) {
  // Money for no booking is still taken: it waits as an unmatched payment.
  const auto parsed = mpesa::parse_c2b(Json::parse(ctx.request.body, nullptr, false));
  // The answer depends only on whether the body parsed, not on whether its reference names a
  // booking.
  return bare(mpesa::c2b_validation_answer(static_cast<bool>(parsed)));
}

Reply c2b_confirmation(RouteDeps& d, http::Context& ctx) {
  const auto parsed = mpesa::parse_c2b(Json::parse(ctx.request.body, nullptr, false));
  if (!parsed) return domain::invalid("Not a C2B confirmation: " + parsed.error() + ".");
  d.storage.change([&](Session& s) { apply_c2b(s, *parsed, d.clock.now()); });
  return bare(mpesa::c2b_confirmation_answer());
}

}  // namespace

// The deps are moved into one shared_ptr that every bound handler holds, so all routes share a
// single RouteDeps that lives as long as any of them.
void add_payment_routes(http::Router& router, RouteDeps deps) {
  auto d = std::make_shared<RouteDeps>(std::move(deps));
  // Adapts a plain function taking RouteDeps& to the router's one-argument handler.
  const auto bind = [d](Reply (*handler)(RouteDeps&, http::Context&)) {
    return [d, handler](http::Context& ctx) { return handler(*d, ctx); };
  };
  router.api("GET", "/admin/payments", kOperate, bind(list));
  router.api("GET", "/admin/payments/unmatched", kOperate, bind(unmatched));
  router.api("POST", "/admin/payments/unmatched/{id}/assign", kOperate, bind(link));
  router.api("PATCH", "/admin/payments/{id}/verify-manual", kOperate, bind(verify));
  router.api("POST", "/admin/payments/{id}/refund", kOperate, bind(refund));
  router.api("PATCH", "/admin/refunds/{id}/status", kOperate, bind(refund_status));
  router.api("POST", "/admin/bookings/{id}/record-payment", kOperate, bind(record_payment));
  router.api("POST", "/admin/mpesa/register-c2b-urls", kRegister, bind(register_c2b));

  // These public routes need no login; throttling is done inside their handlers.
  router.api("POST", "/payments/mpesa/stkpush", http::kPublic, bind(stk_push));
  router.api("GET", "/payments/{bookingCode}/status", http::kPublic, bind(status));
  router.api("POST", "/payments/manual", http::kPublic, bind(report));
  // The three callback routes are admitted only with the callback secret in the path.
  router.api("POST", kStkCallbackRoute, http::kPathSecret, bind(stk_callback));
  router.api("POST", kC2bValidationRoute, http::kPathSecret, bind(c2b_validation));
  router.api("POST", kC2bConfirmationRoute, http::kPathSecret, bind(c2b_confirmation));
}

}  // namespace brimhale::payments
