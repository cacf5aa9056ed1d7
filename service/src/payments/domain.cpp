/*
 * Records money taken for bookings and applies it to them: cash and desk takings, M-Pesa prompts,
 * customer-to-business payments, manual reports that staff verify, unmatched money that staff
 * link, and refunds. A prompt goes in steps. prepare_prompt stores an initiated payment and the
 * push to send, and prompt_accepted or prompt_refused records Daraja's reply. The result then
 * arrives by callback or by query; both pass through apply_result. Completed money reaches the
 * booking through bookings::apply_completed_payment.
 */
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

using bookings::Named;
using storage::Payment;

// Name of the kept value that overrides the configured callback base.
constexpr auto kCallbackBaseKey = "mpesa.callback_base";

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

// Both tables are checked, so a receipt already held as unmatched money is not recorded a second
// time on a booking.
bool receipt_known(storage::Session& s, const std::string& receipt) {
  return s.payments().receipt_known(receipt) || s.unmatched_payments().receipt_known(receipt);
}

// What a payment of `amount` is for when the payer did not say.
std::string payment_type_for(const storage::Booking& booking, std::int64_t amount) {
  // For example, with 10000 due and nothing paid yet, 10000 is "full" and 4000 is "deposit". Once
  // anything has been paid, every amount is "balance".
  const bool first = booking.amount_paid == 0;
  if (amount >= booking.balance_due()) return first ? "full" : "balance";
  return first ? "deposit" : "balance";
}

Payment new_payment(const storage::Booking& booking, std::string type, std::int64_t amount, std::string provider,
                    std::string status, storage::UnixTime now) {
  Payment p;
  // Each payment gets a fresh random id. Fields not set here keep the defaults of
  // storage::Payment.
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

std::optional<storage::Booking> booking_of(storage::Session& s, const Payment& payment, storage::UnixTime now) {
  // Several callers discard the booking this returns. They call it so the booking is brought to
  // how it stands at `now`, which, as the comments here say, may let its hold lapse.
  return bookings::as_it_stands(s, Named::id(payment.property_id, payment.booking_id), now);
}

// A prompt ended unpaid: its booking's hold may lapse now.
void prompt_failed(storage::Session& s, const Payment& prompt, const std::string& reason, storage::UnixTime now) {
  // The status read earlier is passed as the one to move from.
  s.payments().settle(prompt.id, prompt.status, kFailed, std::nullopt, reason);
  booking_of(s, prompt, now);
}

// Whether a prompt still takes M-Pesa's result: while it waits, and after it
// was closed for want of an answer (M-Pesa may decide after we gave up).
bool takes_result(const Payment& prompt) {
  // For example, a prompt closed as failed because nobody answered can still be completed by a
  // late success callback.
  return is_unsettled(prompt.status) || (prompt.status == kFailed && prompt.closed_unanswered);
}

// M-Pesa's word on a prompt that still takes it. Money received is the
// booking's completed payment whatever the booking's status and balance;
// only money of another amount than asked waits as unmatched money.
void settle_prompt(storage::Session& s, const Payment& prompt, const storage::PromptResult& result,
                   storage::UnixTime now) {
  // Only a waiting prompt is marked failed. A prompt already closed unanswered stays as it is on a
  // failure, a known receipt or a wrong amount.
  const bool waiting = is_unsettled(prompt.status);
  if (result.result_code != 0) {
    if (waiting) prompt_failed(s, prompt, result.result_desc, now);
    return;
  }
  // A repeated receipt changes nothing but the failing of a waiting prompt.
  if (result.receipt && receipt_known(s, *result.receipt)) {
    if (waiting) prompt_failed(s, prompt, "receipt already recorded", now);
    return;
  }
  // An absent amount also counts as different, because nullopt never equals the stored amount.
  if (result.amount != prompt.amount) {
    if (waiting) prompt_failed(s, prompt, "M-Pesa reported another amount than was asked", now);
    // For example, if the prompt asked 150000 and M-Pesa reports 100000 with a receipt, the prompt
    // fails and 100000 is kept as unmatched money. It carries the booking's code, when the booking
    // is found, for staff to link. Without a receipt or a positive amount, nothing is kept.
    if (result.amount && *result.amount > 0 && result.receipt) {
      const auto booking = booking_of(s, prompt, now);
      s.unmatched_payments().create(
          {common::random_uuid(), prompt.property_id, *result.amount, "", result.phone.value_or(prompt.phone_number),
           *result.receipt, booking ? booking->booking_code : "", "amount differs from the prompt", now, false});
    }
    return;
  }
  const auto booking = booking_of(s, prompt, now);
  if (!booking) return;
  // settle returns false when the status has already moved on. Returning here keeps the money from
  // being applied to the booking twice.
  if (!s.payments().settle(prompt.id, prompt.status, kCompleted, result.receipt, result.result_desc)) return;
  bookings::apply_completed_payment(s, *booking, prompt.amount);
}

void apply_result(storage::Session& s, const storage::PromptResult& result, storage::UnixTime now) {
  const auto prompt = s.payments().find_by_checkout(result.checkout_request_id);
  if (!prompt) {
    // The callback came before prompt_accepted stored this checkout id. The result is kept until
    // prompt_accepted takes it.
    s.payments().keep_early_result(result);
    return;
  }
  if (takes_result(*prompt)) return settle_prompt(s, *prompt, result, now);
  // Settled by asking M-Pesa, which gives no receipt: the callback brings it.
  if (prompt->status == kCompleted && result.result_code == 0 && result.receipt && !prompt->mpesa_receipt_number &&
      !receipt_known(s, *result.receipt)) {
    s.payments().settle(prompt->id, kCompleted, kCompleted, result.receipt, std::nullopt);
  }
}

}  // namespace

domain::Outcome<std::vector<Payment>> list_payments(storage::Session& s, const std::string& property_id,
                                                    const storage::PaymentFilter& filter) {
  // A filter naming an unknown booking is refused rather than answered with an empty list.
  if (filter.booking_id && !bookings::find(s, Named::id(property_id, *filter.booking_id))) return no_such_booking();
  return s.payments().list(property_id, filter);
}

domain::Outcome<Payment> record_cash(storage::Session& s, const std::string& property_id, const std::string& booking_id,
                                     std::int64_t amount, const std::string& type, storage::UnixTime now) {
  const auto booking = bookings::as_it_stands(s, Named::id(property_id, booking_id), now);
  if (!booking) return no_such_booking();
  // The closed check comes before the amount checks, so a closed booking is refused whatever
  // amount is sent.
  if (auto refused = bookings::refuse_money_if_closed(*booking)) return *refused;
  if (amount <= 0) return domain::invalid("The field 'amount' must be above 0.");
  // Cash may not go above the balance due. C2B money, by contrast, is taken in full.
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
  // A zero subtotal creates no payment record, but the booking is still passed through
  // apply_completed_payment with 0.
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
  const auto booking = bookings::as_it_stands(s, Named::code(booking_code), now);
  if (!booking) return no_such_code();
  const auto owed = bookings::amount_owed(*booking, amount_type);
  if (!owed) return domain::invalid("The field 'amountType' must be one of deposit, balance or full.");
  if (auto refused = bookings::refuse_money_if_closed(*booking)) return *refused;
  if (auto refused = refuse_second_prompt(s, *booking)) return *refused;
  if (*owed <= 0) {
    return domain::conflict(amount_type == "deposit" ? "The deposit of this booking is already paid."
                                                     : "Nothing is owed on this booking.");
  }
  // Amounts are kept in hundredths, while Daraja is asked for whole shillings. The payment stores
  // shillings × 100, which matches the callback amount, also in hundredths, when the guest pays
  // exactly. For example, 1500 shillings is stored as 150000.
  const auto shillings = common::whole_units_up(*owed);

  Prompt prompt;
  prompt.payment = new_payment(*booking, amount_type, shillings * 100, "mpesa", kInitiated, now);
  prompt.payment.phone_number = phone;
  // The payment is stored as initiated before any push is sent. This lets refuse_second_prompt see
  // it, and lets prompt_accepted or prompt_refused find it by id.
  s.payments().create(prompt.payment);
  prompt.push = {phone, shillings, booking->booking_code, "Booking " + booking->booking_code, callback_url};
  return prompt;
}

void prompt_accepted(storage::Session& s, const std::string& payment_id, const mpesa::StkAccepted& accepted,
                     storage::UnixTime now) {
  s.payments().set_checkout(payment_id, accepted.checkout_request_id, accepted.merchant_request_id);
  // The checkout id is set first, so that a later callback finds the prompt. A result that came
  // before it is then applied here.
  if (const auto early = s.payments().take_early_result(accepted.checkout_request_id)) {
    apply_result(s, *early, now);
  }
}

void prompt_refused(storage::Session& s, const std::string& payment_id, const std::string& reason) {
  // The move is made only from initiated, so a prompt that has already moved on is left as it is.
  s.payments().settle(payment_id, kInitiated, kFailed, std::nullopt, reason);
}

void apply_stk_result(storage::Session& s, const mpesa::StkResult& result, storage::UnixTime now) {
  apply_result(s, kept(result), now);
}

domain::Outcome<Payment> prompt_status(storage::Session& s, const std::string& booking_code) {
  const auto booking = bookings::find(s, Named::code(booking_code));
  // An unknown code and a booking that never had a prompt get the same refusal.
  if (!booking) return no_such_code();
  auto latest = s.payments().latest_prompt(booking->id);
  if (!latest) return no_such_code();
  return std::move(*latest);
}

void apply_c2b(storage::Session& s, const mpesa::C2bPayment& c2b, storage::UnixTime now) {
  // A repeated confirmation for a known receipt is ignored, so resent C2B posts record nothing
  // twice.
  if (receipt_known(s, c2b.receipt)) return;
  const auto booking = bookings::as_it_stands(s, Named::code(c2b.bill_reference), now);
  if (!booking) {
    // The money is not tied to any property. The reference the payer typed is kept so staff can
    // link it.
    s.unmatched_payments().create({common::random_uuid(), std::nullopt, c2b.amount, "", c2b.msisdn, c2b.receipt,
                                   c2b.bill_reference, std::nullopt, now, false});
    return;
  }
  // Money received, whatever the booking's status and balance: a lapsed hold
  // is expired first, so the money does not revive a stay whose unit may be sold.
  s.payments().create(completed_payment(*booking, c2b.amount, "mpesa_c2b", c2b.receipt, c2b.msisdn, now));
  bookings::apply_completed_payment(s, *booking, c2b.amount);
}

domain::Outcome<Payment> report_manual(storage::Session& s, const ManualReport& report, storage::UnixTime now) {
  const auto booking = bookings::as_it_stands(s, Named::code(report.booking_code), now);
  if (!booking) return no_such_code();
  if (auto refused = bookings::refuse_money_if_closed(*booking)) return *refused;
  // Receipts are typed like booking codes: blanks around them, any case.
  const auto receipt = bookings::canonical_code(report.receipt);
  // The receipt is checked in its canonical form, so " abc123 " and "ABC123" count as the same
  // one.
  if (receipt_known(s, receipt)) return domain::conflict("This M-Pesa code has already been recorded.");
  if (booking->balance_due() <= 0) return domain::conflict("Nothing is owed on this booking.");
  if (report.amount > booking->balance_due()) {
    return domain::invalid("The field 'amount' must not be above the balance due.");
  }
  Payment p = completed_payment(*booking, report.amount, "mpesa_manual", receipt, report.phone, now);
  // completed_payment sets completed, which is changed to pending here. The booking is not touched
  // until verify_manual accepts the payment.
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
  // Only pending manual reports qualify, so a second verification of the same payment is refused.
  if (!payment->is_manual || payment->status != kPending) {
    return domain::conflict("Only a pending manual payment can be verified.");
  }
  if (action == "reject") {
    // Any action other than "reject" accepts the payment. If the booking is gone, the payment
    // stays pending and is returned unchanged.
    s.payments().settle(payment_id, kPending, kFailed, std::nullopt, "rejected at verification");
    booking_of(s, *payment, now);  // with nothing under way its hold may lapse
  } else if (const auto booking = booking_of(s, *payment, now)) {
    // Money received counts, whatever the booking's status and balance now.
    s.payments().settle(payment_id, kPending, kCompleted, std::nullopt, std::nullopt);
    bookings::apply_completed_payment(s, *booking, payment->amount);
  }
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
  // For example, a payment of 150000 with 50000 already committed to refunds allows at most 100000
  // more.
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
  // The move is refused if the rule forbids it or if the stored refund has already moved away, so
  // it is applied only once.
  if (!refund_may_move(refund->status, status) || !s.refunds().settle(refund_id, status, now)) {
    return domain::conflict(refund_move_refusal(refund->status, status));
  }
  // Only a refund that has become refunded reduces what the booking has received. A missing
  // payment or booking skips this step.
  if (status == kRefunded) {
    const auto payment = s.payments().find(property_id, refund->payment_id);
    if (const auto booking = payment ? booking_of(s, *payment, now) : std::nullopt) {
      bookings::apply_completed_refund(s, *booking, refund->amount);
    }
  }
  // The refund was read before settling, so its copy is updated to return the new status.
  refund->status = status;
  return std::move(*refund);
}

std::optional<domain::Refusal> refuse_second_prompt(storage::Session& s, const storage::Booking& booking) {
  if (!s.payments().live_prompt(booking.id)) return std::nullopt;
  return domain::conflict("A payment prompt for this booking is already waiting for the guest's answer.");
}

std::vector<Payment> overdue_prompts(storage::Session& s, storage::UnixTime now, std::int64_t timeout) {
  // The cutoff passed is a point in time. For example, now 10000 with timeout 120 asks for prompts
  // waiting since before 9880.
  return s.payments().waiting_prompts(now - timeout);
}

std::optional<Payment> overdue_prompt(storage::Session& s, const std::string& booking_code, storage::UnixTime now,
                                      std::int64_t timeout) {
  const auto booking = bookings::find(s, Named::code(booking_code));
  if (!booking) return std::nullopt;
  auto prompt = s.payments().live_prompt(booking->id);
  // A prompt younger than the timeout is not yet overdue.
  if (!prompt || prompt->created_at > now - timeout) return std::nullopt;
  return prompt;
}

void settle_by_query(storage::Session& s, const Payment& prompt, const mpesa::StkQueryAnswer& answer,
                     storage::UnixTime now, std::int64_t give_up) {
  // The payment is read again, because a callback may have settled it while M-Pesa was being
  // asked.
  const auto current = s.payments().find(prompt.property_id, prompt.id);
  if (!current || !is_unsettled(current->status)) return;  // its result came meanwhile
  if (!current->checkout_request_id) {
    // Nothing to ask about, and no result can ever name it.
    s.payments().close_unanswered(current->id, current->status, "M-Pesa never took the prompt.");
    booking_of(s, *current, now);
    return;
  }
  if (answer.kind == mpesa::StkQueryAnswer::Kind::Result) {
    storage::PromptResult result;
    result.checkout_request_id = *current->checkout_request_id;
    result.merchant_request_id = current->merchant_request_id.value_or("");
    result.result_code = answer.result.result_code;
    result.result_desc = answer.result.result_desc;
    // The query gives no amount or receipt: a paid prompt paid what it asked.
    if (answer.result.paid()) result.amount = current->amount;
    return apply_result(s, result, now);
  }
  // Still being processed, or M-Pesa could not be asked: the prompt waits,
  // and is asked again, until the give-up time.
  if (now < current->created_at + give_up) return;
  s.payments().close_unanswered(current->id, current->status,
                                "No answer from M-Pesa within " + std::to_string(give_up / 60) +
                                    " minutes; last asked, it said: " + answer.reason);
  booking_of(s, *current, now);
}

std::vector<storage::UnmatchedPayment> list_unmatched(storage::Session& s, const std::string& property_id) {
  return s.unmatched_payments().list(property_id);
}

domain::Outcome<Payment> link_unmatched(storage::Session& s, const std::string& property_id,
                                        const std::string& unmatched_id, const std::string& booking_text,
                                        storage::UnixTime now) {
  const auto u = s.unmatched_payments().find(property_id, unmatched_id);
  if (!u) return domain::not_found("This unmatched payment does not exist.");
  if (u->linked) return domain::conflict("This payment is already linked to a booking.");
  // Staff type the code they see, or the booking's id.
  const auto booking = bookings::as_it_stands(s, Named::id_or_code(property_id, booking_text), now);
  if (!booking) return domain::invalid("The field 'bookingId' must name a booking of this property.");
  // Only recorded payments are checked, since the unmatched record holds this very receipt.
  if (s.payments().receipt_known(u->mpesa_receipt_number)) {
    return domain::conflict("This M-Pesa receipt is already recorded on a booking.");
  }
  const auto p = completed_payment(*booking, u->amount, "mpesa_c2b", u->mpesa_receipt_number, u->phone_number, now);
  s.payments().create(p);
  if (!s.unmatched_payments().link(unmatched_id, booking->id, p.id, now)) {
    // link fails when the record was linked after it was read above. That is thrown as a storage
    // conflict rather than returned.
    throw storage::Error(storage::Error::Kind::Conflict, "unmatched payment linked twice");
  }
  bookings::apply_completed_payment(s, *booking, u->amount);
  return *s.payments().find(property_id, p.id);
}

std::string callback_base(storage::Session& s, const std::string& configured) {
  // A kept base overrides the configured one. The configured value is used only until
  // keep_callback_base stores a base.
  return s.kept_values().find(kCallbackBaseKey).value_or(configured);
}

void keep_callback_base(storage::Session& s, const std::string& base) {
  s.kept_values().put(kCallbackBaseKey, base);
}

}  // namespace brimhale::payments
