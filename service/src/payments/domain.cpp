#include "payments/domain.hpp"

#include "bookings/code.hpp"
#include "bookings/domain.hpp"
#include "bookings/status.hpp"
#include "common/crypto.hpp"
#include "common/money_rounding.hpp"
#include "payments/status.hpp"
#include "storage/errors.hpp"

namespace brimhale::payments {
namespace {

using storage::Payment;

constexpr auto kCallbackBaseKey = "mpesa.callback_base";
// How a prompt closed for want of M-Pesa's answer begins its reason. Only
// such a prompt still takes a success that comes later: M-Pesa's own word on
// a prompt is final.
constexpr std::string_view kNoAnswer = "Closed without an answer from M-Pesa";

domain::Refusal no_such_booking() {
  return domain::not_found("This booking does not exist.");
}
domain::Refusal no_such_payment() {
  return domain::not_found("This payment does not exist.");
}
// The public calls say the same for a code no booking has as for one with
// nothing to show, so they tell a stranger nothing about which codes exist.
domain::Refusal no_such_code() {
  return domain::not_found("Nothing was found for this booking code.");
}

bool receipt_known(storage::Session& s, const std::string& receipt) {
  return s.payments().receipt_known(receipt) || s.unmatched_payments().receipt_known(receipt);
}

// What a payment of `amount` is for when the payer did not say.
std::string payment_type_for(const storage::Booking& booking, std::int64_t amount) {
  const bool first = booking.amount_paid == 0;
  if (amount >= booking.balance_due()) return first ? "full" : "balance";
  return first ? "deposit" : "balance";
}

Payment new_payment(const storage::Booking& booking, std::string type, std::int64_t amount, std::string provider,
                    std::string status, storage::UnixTime now) {
  Payment p;
  p.id = common::random_uuid();
  p.property_id = booking.property_id;
  p.booking_id = booking.id;
  p.type = std::move(type);
  p.amount = amount;
  p.provider = std::move(provider);
  p.status = std::move(status);
  p.created_at = now;
  return p;
}

Payment completed_payment(const storage::Booking& booking, std::int64_t amount, std::string provider,
                          std::optional<std::string> receipt, std::string phone, storage::UnixTime now) {
  auto p = new_payment(booking, payment_type_for(booking, amount), amount, std::move(provider), kCompleted, now);
  p.mpesa_receipt_number = std::move(receipt);
  p.phone_number = std::move(phone);
  return p;
}

// A prompt's result as the domain applies it and the storage keeps it.
storage::PromptResult kept(const mpesa::StkResult& r) {
  return {r.checkout_request_id, r.merchant_request_id, r.result_code, r.result_desc, r.amount, r.receipt, r.phone};
}

// Files money the booking cannot take as unmatched money of its property,
// for a refund (or a link by hand); `reference` is the M-Pesa receipt, or the
// checkout id when M-Pesa said a prompt was paid without giving one.
void hold_money(storage::Session& s, const storage::Booking& booking, std::int64_t amount, const std::string& reference,
                const std::string& phone, const std::string& why, storage::UnixTime now) {
  if (s.unmatched_payments().receipt_known(reference)) return;
  s.unmatched_payments().create({common::random_uuid(), booking.property_id, amount, "", phone, reference,
                                 booking.booking_code, why, now, false});
}

std::string held_note(const std::string& why) {
  return "Paid, but " + why + ": held as unmatched money for a refund.";
}

// Money that came for a booking outside a prompt waiting for it (C2B, or a
// prompt's success after the prompt was closed): the booking's completed
// payment when it can take it, else a failed record on the booking (so its
// list shows the money) and the money held.
void receive_money(storage::Session& s, const storage::Booking& booking, std::int64_t amount,
                   const std::string& provider, const std::string& receipt, const std::string& phone,
                   storage::UnixTime now) {
  auto p = completed_payment(booking, amount, provider, receipt, phone, now);
  if (const auto why = why_money_is_held(booking, amount)) {
    p.status = kFailed;
    p.result_description = held_note(*why);
    s.payments().create(p);
    hold_money(s, booking, amount, receipt, phone, *why, now);
    return;
  }
  s.payments().create(p);
  bookings::apply_completed_payment(s, booking, amount);
}

// A payment that was under way has ended: its booking's hold may lapse now.
void lapse_hold_if_due(storage::Session& s, const Payment& payment, storage::UnixTime now) {
  if (auto booking = s.bookings().find(payment.property_id, payment.booking_id)) {
    bookings::with_lapsed_hold_expired(s, std::move(*booking), now);
  }
}

// A prompt ended unpaid: its booking's hold may lapse now.
void prompt_failed(storage::Session& s, const Payment& prompt, const std::string& reason, storage::UnixTime now) {
  s.payments().settle(prompt.id, prompt.status, kFailed, std::nullopt, reason);
  lapse_hold_if_due(s, prompt, now);
}

// A success for a prompt that is no longer waiting: a repeat, the receipt of
// a prompt settled by asking M-Pesa, or money for a prompt closed without an
// answer.
void late_success(storage::Session& s, const Payment& prompt, const storage::PromptResult& result,
                  storage::UnixTime now) {
  if (result.receipt && receipt_known(s, *result.receipt)) return;  // a repeat
  if (prompt.status == kCompleted) {
    // Settled by asking M-Pesa, which gives no receipt; here it is.
    if (result.receipt && !prompt.mpesa_receipt_number) {
      s.payments().settle(prompt.id, kCompleted, kCompleted, result.receipt, std::nullopt);
    }
    return;
  }
  if (!prompt.result_description || !prompt.result_description->starts_with(kNoAnswer)) return;
  const auto booking = s.bookings().find(prompt.property_id, prompt.booking_id);
  if (!booking || !result.receipt) return;
  receive_money(s, *booking, result.amount.value_or(prompt.amount), prompt.provider, *result.receipt,
                result.phone.value_or(prompt.phone_number), now);
}

void apply_result(storage::Session& s, const storage::PromptResult& result, storage::UnixTime now) {
  const auto payment = s.payments().find_by_checkout(result.checkout_request_id);
  if (!payment) {
    s.payments().keep_early_result(result);
    return;
  }
  if (!is_unsettled(payment->status)) {
    if (result.result_code == 0) late_success(s, *payment, result, now);
    return;
  }
  if (result.result_code != 0) return prompt_failed(s, *payment, result.result_desc, now);
  if (result.receipt && receipt_known(s, *result.receipt))
    return prompt_failed(s, *payment, "receipt already recorded", now);
  const auto booking = s.bookings().find(payment->property_id, payment->booking_id);
  if (!booking) return;
  if (result.amount != payment->amount) {
    prompt_failed(s, *payment, "M-Pesa reported another amount than was asked", now);
    if (result.amount && *result.amount > 0 && result.receipt) {
      s.unmatched_payments().create({common::random_uuid(), payment->property_id, *result.amount, "",
                                     result.phone.value_or(payment->phone_number), *result.receipt,
                                     booking->booking_code, "amount differs from the prompt", now, false});
    }
    return;
  }
  if (const auto why = why_money_is_held(*booking, payment->amount)) {
    const auto reference = result.receipt.value_or(result.checkout_request_id);
    if (!s.payments().settle(payment->id, payment->status, kFailed, result.receipt, held_note(*why))) return;
    hold_money(s, *booking, payment->amount, reference, result.phone.value_or(payment->phone_number), *why, now);
    return;
  }
  if (!s.payments().settle(payment->id, payment->status, kCompleted, result.receipt, result.result_desc)) return;
  bookings::apply_completed_payment(s, *booking, payment->amount);
}

}  // namespace

domain::Outcome<std::vector<Payment>> list_payments(storage::Session& s, const std::string& property_id,
                                                    const storage::PaymentFilter& filter) {
  if (filter.booking_id && !s.bookings().find(property_id, *filter.booking_id)) return no_such_booking();
  return s.payments().list(property_id, filter);
}

domain::Outcome<Payment> record_cash(storage::Session& s, const std::string& property_id, const std::string& booking_id,
                                     std::int64_t amount, const std::string& type, storage::UnixTime now) {
  auto booking = s.bookings().find(property_id, booking_id);
  if (!booking) return no_such_booking();
  booking = bookings::with_lapsed_hold_expired(s, std::move(*booking), now);
  if (auto refused = bookings::refuse_money_if_final(*booking)) return *refused;
  if (amount <= 0) return domain::invalid("The field 'amount' must be above 0.");
  if (amount > booking->balance_due()) {
    return domain::invalid("The field 'amount' must not be above the balance due.");
  }
  const auto p = new_payment(*booking, type, amount, "cash", kCompleted, now);
  s.payments().create(p);
  bookings::apply_completed_payment(s, *booking, amount);
  return *s.payments().find(property_id, p.id);
}

void record_collected(storage::Session& s, const storage::Booking& booking, const std::string& collected,
                      storage::UnixTime now) {
  if (booking.subtotal > 0) {
    // M-Pesa money the desk already has (at the till) is not a prompt's.
    const bool till = collected == "mpesa";
    auto p = new_payment(booking, "full", booking.subtotal, till ? "mpesa_desk" : "cash", kCompleted, now);
    p.phone_number = till ? booking.guest_phone : "";
    s.payments().create(p);
  }
  bookings::apply_completed_payment(s, booking, booking.subtotal);
}

domain::Outcome<Prompt> prepare_prompt(storage::Session& s, const std::string& booking_code, const std::string& phone,
                                       const std::string& amount_type, const std::string& callback_url,
                                       storage::UnixTime now) {
  auto booking = bookings::find_by_typed_code(s, booking_code);
  if (!booking) return no_such_code();
  booking = bookings::with_lapsed_hold_expired(s, std::move(*booking), now);
  const auto owed = bookings::amount_owed(*booking, amount_type);
  if (!owed) return domain::invalid("The field 'amountType' must be one of deposit, balance or full.");
  if (auto refused = bookings::refuse_money_if_final(*booking)) return *refused;
  if (auto refused = refuse_second_prompt(s, *booking)) return *refused;
  if (*owed <= 0) {
    return domain::conflict(amount_type == "deposit" ? "The deposit of this booking is already paid."
                                                     : "Nothing is owed on this booking.");
  }
  const auto shillings = common::whole_units_up(*owed);

  Prompt prompt;
  prompt.payment = new_payment(*booking, amount_type, shillings * 100, "mpesa", kInitiated, now);
  prompt.payment.phone_number = phone;
  s.payments().create(prompt.payment);
  prompt.push = {phone, shillings, booking->booking_code, "Booking " + booking->booking_code, callback_url};
  return prompt;
}

void prompt_accepted(storage::Session& s, const std::string& payment_id, const mpesa::StkAccepted& accepted,
                     storage::UnixTime now) {
  s.payments().set_checkout(payment_id, accepted.checkout_request_id, accepted.merchant_request_id);
  if (const auto early = s.payments().take_early_result(accepted.checkout_request_id)) {
    apply_result(s, *early, now);
  }
}

void prompt_refused(storage::Session& s, const std::string& payment_id, const std::string& reason) {
  s.payments().settle(payment_id, kInitiated, kFailed, std::nullopt, reason);
}

void apply_stk_result(storage::Session& s, const mpesa::StkResult& result, storage::UnixTime now) {
  apply_result(s, kept(result), now);
}

domain::Outcome<Payment> prompt_status(storage::Session& s, const std::string& booking_code) {
  const auto booking = bookings::find_by_typed_code(s, booking_code);
  if (!booking) return no_such_code();
  auto latest = s.payments().latest_prompt(booking->id);
  if (!latest) return no_such_code();
  return std::move(*latest);
}

void apply_c2b(storage::Session& s, const mpesa::C2bPayment& c2b, storage::UnixTime now) {
  if (receipt_known(s, c2b.receipt)) return;
  auto booking = bookings::find_by_typed_code(s, c2b.bill_reference);
  if (!booking) {
    s.unmatched_payments().create({common::random_uuid(), std::nullopt, c2b.amount, "", c2b.msisdn, c2b.receipt,
                                   c2b.bill_reference, std::nullopt, now, false});
    return;
  }
  // Money after the hold has lapsed is held, whether or not the sweep has run.
  booking = bookings::with_lapsed_hold_expired(s, std::move(*booking), now);
  receive_money(s, *booking, c2b.amount, "mpesa_c2b", c2b.receipt, c2b.msisdn, now);
}

domain::Outcome<Payment> report_manual(storage::Session& s, const ManualReport& report, storage::UnixTime now) {
  auto booking = bookings::find_by_typed_code(s, report.booking_code);
  if (!booking) return no_such_code();
  booking = bookings::with_lapsed_hold_expired(s, std::move(*booking), now);
  if (auto refused = bookings::refuse_money_if_final(*booking)) return *refused;
  // Receipts are typed like booking codes: blanks around them, any case.
  const auto receipt = bookings::canonical_code(report.receipt);
  if (receipt_known(s, receipt)) return domain::conflict("This M-Pesa code has already been recorded.");
  if (booking->balance_due() <= 0) return domain::conflict("Nothing is owed on this booking.");
  if (report.amount > booking->balance_due()) {
    return domain::invalid("The field 'amount' must not be above the balance due.");
  }
  Payment p = completed_payment(*booking, report.amount, "mpesa_manual", receipt, report.phone, now);
  p.status = kPending;
  p.is_manual = true;
  s.payments().create(p);
  return *s.payments().find(p.property_id, p.id);
}

domain::Outcome<Payment> verify_manual(storage::Session& s, const std::string& property_id,
                                       const std::string& payment_id, const std::string& action,
                                       storage::UnixTime now) {
  const auto payment = s.payments().find(property_id, payment_id);
  if (!payment) return no_such_payment();
  if (!payment->is_manual || payment->status != kPending) {
    return domain::conflict("Only a pending manual payment can be verified.");
  }
  const auto booking = s.bookings().find(property_id, payment->booking_id);
  if (action == "reject") {
    s.payments().settle(payment_id, kPending, kFailed, std::nullopt, "rejected at verification");
  } else if (const auto why = booking ? why_money_is_held(*booking, payment->amount) : std::nullopt) {
    // The balance is read now, not when the guest filed the report.
    s.payments().settle(payment_id, kPending, kFailed, std::nullopt, held_note(*why));
    hold_money(s, *booking, payment->amount, payment->mpesa_receipt_number.value_or(payment->id), payment->phone_number,
               *why, now);
  } else {
    s.payments().settle(payment_id, kPending, kCompleted, std::nullopt, std::nullopt);
    if (booking) bookings::apply_completed_payment(s, *booking, payment->amount);
  }
  lapse_hold_if_due(s, *payment, now);
  return *s.payments().find(property_id, payment_id);
}

domain::Outcome<storage::Refund> create_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& payment_id, std::int64_t amount,
                                               const std::string& reason, const std::string& requested_by,
                                               storage::UnixTime now) {
  const auto payment = s.payments().find(property_id, payment_id);
  if (!payment) return no_such_payment();
  if (payment->status != kCompleted) return domain::conflict("Only a completed payment can be refunded.");
  if (amount <= 0) return domain::invalid("The field 'amount' must be above 0.");
  if (amount > payment->amount - s.refunds().committed(payment_id)) {
    return domain::invalid("The field 'amount' must not be above what is left to refund of this payment.");
  }
  storage::Refund r{common::random_uuid(), property_id, payment_id, amount, reason, kRequested, requested_by, now};
  s.refunds().create(r);
  return r;
}

domain::Outcome<storage::Refund> settle_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& refund_id, const std::string& status,
                                               storage::UnixTime now) {
  auto refund = s.refunds().find(property_id, refund_id);
  if (!refund) return domain::not_found("This refund does not exist.");
  if (!refund_may_move(refund->status, status) || !s.refunds().settle(refund_id, status, now)) {
    return domain::conflict(refund_move_refusal(refund->status, status));
  }
  if (status == kRefunded) {
    if (const auto payment = s.payments().find(property_id, refund->payment_id)) {
      bookings::apply_completed_refund(s, payment->booking_id, refund->amount);
    }
  }
  refund->status = status;
  return std::move(*refund);
}

std::optional<domain::Refusal> refuse_second_prompt(storage::Session& s, const storage::Booking& booking) {
  if (!s.payments().live_prompt(booking.id)) return std::nullopt;
  return domain::conflict("A payment prompt for this booking is already waiting for the guest's answer.");
}

std::optional<std::string> why_money_is_held(const storage::Booking& booking, std::int64_t amount) {
  if (bookings::is_final(booking.status)) return "the booking is " + bookings::status_label(booking.status);
  // M-Pesa takes whole shillings, so up to the balance rounded up fits.
  if (amount > common::whole_units_up(booking.balance_due()) * 100) return "it is more than the balance due";
  return std::nullopt;
}

std::vector<Payment> overdue_prompts(storage::Session& s, storage::UnixTime now, std::int64_t timeout) {
  return s.payments().waiting_prompts(now - timeout);
}

std::optional<Payment> overdue_prompt(storage::Session& s, const std::string& booking_code, storage::UnixTime now,
                                      std::int64_t timeout) {
  const auto booking = bookings::find_by_typed_code(s, booking_code);
  if (!booking) return std::nullopt;
  auto prompt = s.payments().live_prompt(booking->id);
  if (!prompt || prompt->created_at > now - timeout) return std::nullopt;
  return prompt;
}

void settle_by_query(storage::Session& s, const Payment& prompt, const mpesa::Outcome<mpesa::StkQueryResult>& answer,
                     storage::UnixTime now) {
  const auto current = s.payments().find(prompt.property_id, prompt.id);
  if (!current || !is_unsettled(current->status)) return;  // its result came meanwhile
  if (!current->checkout_request_id) {
    return prompt_failed(s, *current, std::string(kNoAnswer) + ": it never took the prompt.", now);
  }
  if (!answer) return prompt_failed(s, *current, std::string(kNoAnswer) + ": " + answer.error(), now);
  storage::PromptResult result;
  result.checkout_request_id = *current->checkout_request_id;
  result.merchant_request_id = current->merchant_request_id.value_or("");
  result.result_code = answer->result_code;
  result.result_desc = answer->result_desc;
  // The query gives no amount or receipt: a paid prompt paid what it asked.
  if (answer->paid()) result.amount = current->amount;
  apply_result(s, result, now);
}

std::vector<storage::UnmatchedPayment> list_unmatched(storage::Session& s, const std::string& property_id) {
  return s.unmatched_payments().list(property_id);
}

domain::Outcome<Payment> link_unmatched(storage::Session& s, const std::string& property_id,
                                        const std::string& unmatched_id, const std::string& booking_id,
                                        storage::UnixTime now) {
  const auto u = s.unmatched_payments().find(property_id, unmatched_id);
  if (!u) return domain::not_found("This unmatched payment does not exist.");
  if (u->linked) return domain::conflict("This payment is already linked to a booking.");
  const auto booking = s.bookings().find(property_id, booking_id);
  if (!booking) return domain::invalid("The field 'bookingId' must name a booking of this property.");
  if (s.payments().receipt_known(u->mpesa_receipt_number)) {
    return domain::conflict("This M-Pesa receipt is already recorded on a booking.");
  }
  const auto p = completed_payment(*booking, u->amount, "mpesa_c2b", u->mpesa_receipt_number, u->phone_number, now);
  s.payments().create(p);
  if (!s.unmatched_payments().link(unmatched_id, booking_id, p.id, now)) {
    throw storage::Error(storage::Error::Kind::Conflict, "unmatched payment linked twice");
  }
  bookings::apply_completed_payment(s, *booking, u->amount);
  return *s.payments().find(property_id, p.id);
}

std::string callback_base(storage::Session& s, const std::string& configured) {
  return s.kept_values().find(kCallbackBaseKey).value_or(configured);
}

void keep_callback_base(storage::Session& s, const std::string& base) {
  s.kept_values().put(kCallbackBaseKey, base);
}

}  // namespace brimhale::payments
