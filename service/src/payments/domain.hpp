#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "mpesa/messages.hpp"
#include "storage/storage.hpp"

namespace brimhale::payments {

// The rules of money, over one unit of work. Staff calls name their
// property; the public and callback calls find the booking by its code or
// the prompt by its checkout id. Payment, refund, manual and unmatched
// records are this module's; what a booking owes and how paid money changes
// it are the bookings module's.

// A booking's payments (when `filter` names one, it must be the property's).
domain::Outcome<std::vector<storage::Payment>> list_payments(storage::Session& s, const std::string& property_id,
                                                             const storage::PaymentFilter& filter);

// Cash handed over at the desk: above 0 and not above the balance.
domain::Outcome<storage::Payment> record_cash(storage::Session& s, const std::string& property_id,
                                              const std::string& booking_id, std::int64_t amount,
                                              const std::string& type, storage::UnixTime now);

// The money a walk-in brought: "cash" or "mpesa" (at the desk's till) is one
// completed payment of the subtotal, and confirms the booking.
void record_collected(storage::Session& s, const storage::Booking& booking, const std::string& collected,
                      storage::UnixTime now);

// A payment prompt, first recorded as "initiated", then sent outside any unit
// of work, then marked by what Daraja answered.
struct Prompt {
  storage::Payment payment;
  mpesa::StkPush push;
};
domain::Outcome<Prompt> prepare_prompt(storage::Session& s, const std::string& booking_code, const std::string& phone,
                                       const std::string& amount_type, const std::string& callback_url,
                                       storage::UnixTime now);
// Daraja took it: the payment waits for its callback, which may already be here.
void prompt_accepted(storage::Session& s, const std::string& payment_id, const mpesa::StkAccepted& accepted,
                     storage::UnixTime now);
void prompt_refused(storage::Session& s, const std::string& payment_id, const std::string& reason);

// An STK result. Applied once: a repeat changes nothing. A result for a
// checkout id not yet known is kept until the prompt's answer is stored. A
// prompt takes M-Pesa's result while it waits and after it was closed for
// want of an answer; a paid one is its booking's completed payment,
// whatever the booking's status and balance. Money of another amount than
// asked is not counted: the prompt fails and the money waits as an
// unmatched payment. One for a prompt settled by asking M-Pesa adds its
// receipt.
void apply_stk_result(storage::Session& s, const mpesa::StkResult& result, storage::UnixTime now);

// The state of the newest prompt for a booking code.
domain::Outcome<storage::Payment> prompt_status(storage::Session& s, const std::string& booking_code);

// A C2B confirmation: a booking's payment when the bill reference is its
// code, else an unmatched payment. Idempotent on the receipt.
void apply_c2b(storage::Session& s, const mpesa::C2bPayment& payment, storage::UnixTime now);

// A guest's own report of an M-Pesa payment, waiting for staff to verify it.
struct ManualReport {
  std::string booking_code;
  std::string phone;
  std::string receipt;
  std::int64_t amount = 0;
};
domain::Outcome<storage::Payment> report_manual(storage::Session& s, const ManualReport& report, storage::UnixTime now);
// "confirm" makes it a completed payment of its booking (money received,
// whatever the booking's status and balance now), "reject" marks it failed;
// only while pending.
domain::Outcome<storage::Payment> verify_manual(storage::Session& s, const std::string& property_id,
                                                const std::string& payment_id, const std::string& action,
                                                storage::UnixTime now);

// Refunds: of completed payments only, never beyond what is left unrefunded;
// "requested" moves to "completed" (lowering what the booking has paid) or
// "rejected", and nothing else moves.
domain::Outcome<storage::Refund> create_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& payment_id, std::int64_t amount,
                                               const std::string& reason, const std::string& requested_by,
                                               storage::UnixTime now);
domain::Outcome<storage::Refund> settle_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& refund_id, const std::string& status,
                                               storage::UnixTime now);

std::vector<storage::UnmatchedPayment> list_unmatched(storage::Session& s, const std::string& property_id);
// Becomes the booking's completed payment, once; `booking` (its id or its
// code) must name a booking of the property.
domain::Outcome<storage::Payment> link_unmatched(storage::Session& s, const std::string& property_id,
                                                 const std::string& unmatched_id, const std::string& booking,
                                                 storage::UnixTime now);

// The front desk's money rules, each in one place.

// One live prompt per booking: while a prompt for it is "initiated" or
// "pending", another is refused (409).
std::optional<domain::Refusal> refuse_second_prompt(storage::Session& s, const storage::Booking& booking);

// Prompts end: a prompt still waiting `timeout` seconds after it was sent is
// settled by asking M-Pesa (settle_by_query). These find such prompts: all
// of them, or the live one of a booking code.
std::vector<storage::Payment> overdue_prompts(storage::Session& s, storage::UnixTime now, std::int64_t timeout);
std::optional<storage::Payment> overdue_prompt(storage::Session& s, const std::string& booking_code,
                                               storage::UnixTime now, std::int64_t timeout);
// Settles a prompt by M-Pesa's answer to the query. Only a result settles
// it (paid for the amount it asked, through the same rules as its callback,
// or failed with M-Pesa's reason). Still being processed, or M-Pesa could not
// be asked: it stays waiting, to be asked again, until `give_up` seconds
// after it was sent; then it is closed "failed", marked as closed for want
// of an answer. A prompt settled meanwhile stays as it is.
void settle_by_query(storage::Session& s, const storage::Payment& prompt, const mpesa::StkQueryAnswer& answer,
                     storage::UnixTime now, std::int64_t give_up);

// The base registered with Daraja, kept for every later callback address;
// `configured` until one is.
std::string callback_base(storage::Session& s, const std::string& configured);
void keep_callback_base(storage::Session& s, const std::string& base);

}  // namespace brimhale::payments
