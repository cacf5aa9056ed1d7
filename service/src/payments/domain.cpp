#include "payments/domain.hpp"

#include <algorithm>
#include <cctype>

#include "bookings/code.hpp"
#include "bookings/domain.hpp"
#include "bookings/stay.hpp"
#include "common/crypto.hpp"
#include "storage/errors.hpp"

namespace brimhale::payments {
namespace {

using storage::Payment;

domain::Refusal no_such_payment() {
  return domain::not_found("This payment does not exist.");
}
domain::Refusal no_such_code() {
  return domain::not_found("No booking has this code.");
}

bool receipt_known(storage::Session& s, const std::string& receipt) {
  return s.payments().receipt_known(receipt) || s.unmatched_payments().receipt_known(receipt);
}

std::string base_of(std::string base) {
  while (base.ends_with('/')) base.pop_back();
  if (base.ends_with("/api/v1")) base.resize(base.size() - 7);
  return base;
}

Payment completed_payment(const storage::Booking& booking, std::int64_t amount, std::string provider,
                          std::optional<std::string> receipt, std::string phone, storage::UnixTime now) {
  Payment p;
  p.id = common::random_uuid();
  p.property_id = booking.property_id;
  p.booking_id = booking.id;
  p.type = bookings::payment_type_for(booking, amount);
  p.amount = amount;
  p.provider = std::move(provider);
  p.status = "completed";
  p.mpesa_receipt_number = std::move(receipt);
  p.phone_number = std::move(phone);
  p.created_at = now;
  return p;
}

}  // namespace

domain::Outcome<std::vector<Payment>> list_payments(storage::Session& s, const std::string& property_id,
                                                    const storage::PaymentFilter& filter) {
  if (filter.booking_id && !s.bookings().find(property_id, *filter.booking_id)) {
    return domain::not_found("This booking does not exist.");
  }
  return s.payments().list(property_id, filter);
}

domain::Outcome<Prompt> prepare_prompt(storage::Session& s, const std::string& booking_code, const std::string& phone,
                                       const std::string& amount_type, const std::string& callback_url,
                                       storage::UnixTime now) {
  auto found = s.bookings().find_by_code(bookings::canonical_code(booking_code));
  if (!found) return no_such_code();
  const auto booking = bookings::with_lapsed_hold_expired(s, std::move(*found), now);
  const auto owed = bookings::amount_for(amount_type, booking.subtotal, booking.deposit, booking.amount_paid);
  if (!owed) return domain::invalid("The field 'amountType' must be one of deposit, balance or full.");
  if (*owed <= 0) {
    return domain::conflict(amount_type == "deposit" ? "The deposit of this booking is already paid."
                                                     : "Nothing is owed on this booking.");
  }
  if (booking.status == "expired") return domain::conflict("This booking has expired.");
  const auto shillings = bookings::whole_units_up(*owed);

  Prompt prompt;
  auto& p = prompt.payment;
  p.id = common::random_uuid();
  p.property_id = booking.property_id;
  p.booking_id = booking.id;
  p.type = amount_type;
  p.amount = shillings * 100;
  p.provider = "mpesa";
  p.status = "initiated";
  p.phone_number = phone;
  p.created_at = now;
  s.payments().create(p);
  prompt.push = {phone, shillings, booking.booking_code, "Booking " + booking.booking_code, callback_url};
  return prompt;
}

void prompt_accepted(storage::Session& s, const std::string& payment_id, const mpesa::StkAccepted& accepted,
                     storage::UnixTime now) {
  s.payments().set_checkout(payment_id, accepted.checkout_request_id, accepted.merchant_request_id);
  if (const auto early = s.payments().take_early_result(accepted.checkout_request_id)) {
    const auto result = mpesa::parse_stk_callback(mpesa::Json::parse(*early, nullptr, false));
    if (result) apply_stk_result(s, *result, *early, now);
  }
}

void prompt_refused(storage::Session& s, const std::string& payment_id, const std::string& reason) {
  s.payments().settle(payment_id, "initiated", "failed", std::nullopt, reason);
}

void apply_stk_result(storage::Session& s, const mpesa::StkResult& result, const std::string& raw_body,
                      storage::UnixTime now) {
  const auto payment = s.payments().find_by_checkout(result.checkout_request_id);
  if (!payment) {
    s.payments().keep_early_result(result.checkout_request_id, raw_body);
    return;
  }
  if (payment->status != "pending" && payment->status != "initiated") return;  // already settled
  if (!result.succeeded()) {
    s.payments().settle(payment->id, payment->status, "failed", std::nullopt, result.result_desc);
    return;
  }
  if (result.receipt && receipt_known(s, *result.receipt)) {
    s.payments().settle(payment->id, payment->status, "failed", std::nullopt, "receipt already recorded");
    return;
  }
  const auto booking = s.bookings().find(payment->property_id, payment->booking_id);
  if (!booking) return;
  if (result.amount != payment->amount) {
    s.payments().settle(payment->id, payment->status, "failed", std::nullopt,
                        "M-Pesa reported another amount than was asked");
    if (result.amount && *result.amount > 0 && result.receipt) {
      s.unmatched_payments().create({common::random_uuid(), payment->property_id, *result.amount, "",
                                     result.phone.value_or(payment->phone_number), *result.receipt,
                                     booking->booking_code, "amount differs from the prompt", now, false});
    }
    return;
  }
  if (!s.payments().settle(payment->id, payment->status, "completed", result.receipt, result.result_desc)) return;
  bookings::apply_completed_payment(s, *booking, payment->amount);
}

domain::Outcome<Payment> prompt_status(storage::Session& s, const std::string& booking_code) {
  const auto booking = s.bookings().find_by_code(bookings::canonical_code(booking_code));
  if (!booking) return no_such_code();
  auto latest = s.payments().latest_prompt(booking->id);
  if (!latest) return domain::not_found("No payment prompt has been sent for this booking.");
  return std::move(*latest);
}

void apply_c2b(storage::Session& s, const mpesa::C2bPayment& c2b, storage::UnixTime now) {
  if (receipt_known(s, c2b.receipt)) return;
  const auto booking = s.bookings().find_by_code(bookings::canonical_code(c2b.bill_reference));
  if (!booking) {
    s.unmatched_payments().create({common::random_uuid(), std::nullopt, c2b.amount, "", c2b.msisdn, c2b.receipt,
                                   c2b.bill_reference, std::nullopt, now, false});
    return;
  }
  s.payments().create(completed_payment(*booking, c2b.amount, "mpesa_c2b", c2b.receipt, c2b.msisdn, now));
  bookings::apply_completed_payment(s, *booking, c2b.amount);
}

domain::Outcome<Payment> report_manual(storage::Session& s, const ManualReport& report, storage::UnixTime now) {
  const auto booking = s.bookings().find_by_code(bookings::canonical_code(report.booking_code));
  if (!booking) return no_such_code();
  const auto receipt = bookings::canonical_code(report.receipt);
  if (receipt_known(s, receipt)) return domain::conflict("This M-Pesa code has already been recorded.");
  if (booking->balance_due() <= 0) return domain::conflict("Nothing is owed on this booking.");
  if (report.amount > booking->balance_due()) {
    return domain::invalid("The field 'amount' must not be above the balance due.");
  }
  Payment p = completed_payment(*booking, report.amount, "mpesa_manual", receipt, report.phone, now);
  p.status = "pending";
  p.is_manual = true;
  s.payments().create(p);
  return *s.payments().find(p.property_id, p.id);
}

domain::Outcome<Payment> verify_manual(storage::Session& s, const std::string& property_id,
                                       const std::string& payment_id, const std::string& action) {
  const auto payment = s.payments().find(property_id, payment_id);
  if (!payment) return no_such_payment();
  if (!payment->is_manual || payment->status != "pending") {
    return domain::conflict("Only a pending manual payment can be verified.");
  }
  if (action == "reject") {
    s.payments().settle(payment_id, "pending", "failed", std::nullopt, "rejected at verification");
  } else {
    s.payments().settle(payment_id, "pending", "completed", std::nullopt, std::nullopt);
    const auto booking = s.bookings().find(property_id, payment->booking_id);
    if (booking) bookings::apply_completed_payment(s, *booking, payment->amount);
  }
  return *s.payments().find(property_id, payment_id);
}

domain::Outcome<storage::Refund> create_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& payment_id, std::int64_t amount,
                                               const std::string& reason, const std::string& requested_by,
                                               storage::UnixTime now) {
  const auto payment = s.payments().find(property_id, payment_id);
  if (!payment) return no_such_payment();
  if (payment->status != "completed") return domain::conflict("Only a completed payment can be refunded.");
  if (amount <= 0) return domain::invalid("The field 'amount' must be above 0.");
  if (amount > payment->amount - s.refunds().committed(payment_id)) {
    return domain::invalid("The field 'amount' must not be above what is left to refund of this payment.");
  }
  storage::Refund r{common::random_uuid(), property_id, payment_id, amount, reason, "requested", requested_by, now};
  s.refunds().create(r);
  return r;
}

domain::Outcome<storage::Refund> settle_refund(storage::Session& s, const std::string& property_id,
                                               const std::string& refund_id, const std::string& status,
                                               storage::UnixTime now) {
  auto refund = s.refunds().find(property_id, refund_id);
  if (!refund) return domain::not_found("This refund does not exist.");
  if (refund->status != "requested" || !s.refunds().settle(refund_id, status, now)) {
    return domain::conflict("A refund in status \"" + refund->status + "\" cannot move to \"" + status + "\".");
  }
  if (status == "completed") {
    if (const auto payment = s.payments().find(property_id, refund->payment_id)) {
      s.bookings().add_paid(payment->booking_id, -refund->amount);
    }
  }
  refund->status = status;
  return std::move(*refund);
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

std::string stk_callback_url(const std::string& base, const std::string& secret) {
  return base_of(base) + "/api/v1/payments/callbacks/stk/" + secret;
}
std::string c2b_confirmation_url(const std::string& base, const std::string& secret) {
  return base_of(base) + "/api/v1/payments/callbacks/c2b/confirmation/" + secret;
}
std::string c2b_validation_url(const std::string& base, const std::string& secret) {
  return base_of(base) + "/api/v1/payments/callbacks/c2b/validation/" + secret;
}

namespace {
constexpr auto kCallbackBaseKey = "mpesa.callback_base";
}  // namespace

bool is_absolute_https(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return false;
  const auto rest = std::string_view(url).substr(kScheme.size());
  const auto host_end = rest.find_first_of(":/");
  const auto host = rest.substr(0, host_end);
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-') {
    return false;
  }
  const auto host_char = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; };
  if (!std::all_of(host.begin(), host.end(), host_char)) return false;
  auto tail = host_end == std::string_view::npos ? std::string_view() : rest.substr(host_end);
  if (tail.starts_with(':')) {
    const auto port_end = tail.find('/');
    const auto port = tail.substr(1, port_end == std::string_view::npos ? tail.npos : port_end - 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
      return false;
    }
    tail = port_end == std::string_view::npos ? std::string_view() : tail.substr(port_end);
  }
  // A path of printable characters; no query, fragment or credentials.
  return std::all_of(tail.begin(), tail.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '?' && c != '#' && c != '@' && c != '\\';
  });
}

std::string callback_base(storage::Session& s, const std::string& configured) {
  return s.kept_values().find(kCallbackBaseKey).value_or(configured);
}

void keep_callback_base(storage::Session& s, const std::string& base) {
  s.kept_values().put(kCallbackBaseKey, base_of(base));
}

}  // namespace brimhale::payments
