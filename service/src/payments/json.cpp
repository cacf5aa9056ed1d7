/*
 * Turns payment, refund and unmatched-payment records into the JSON objects the payment routes
 * answer with. Each amount is stored in hundredths and leaves through http::from_hundredths, and
 * each optional receipt leaves as JSON null when absent.
 */
#include "payments/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::payments {
namespace {
// An empty optional becomes an explicit null rather than a missing key, so clients always find the
// field in the object.
http::Json or_null(const std::optional<std::string>& v) {
  return v ? http::Json(*v) : http::Json(nullptr);
}
}  // namespace

http::Json to_json(const storage::Payment& p) {
  return {{"id", p.id},
          {"bookingId", p.booking_id},
          {"type", p.type},
          {"amount", http::from_hundredths(p.amount)},
          {"currency", p.currency},
          {"provider", p.provider},
          {"status", p.status},
          {"mpesaReceiptNumber", or_null(p.mpesa_receipt_number)},
          {"phoneNumber", p.phone_number},
          {"isManual", p.is_manual}};
}

// Only the status and the receipt, so a public caller who knows a booking code learns nothing else
// about the payment.
http::Json to_status_json(const storage::Payment& p) {
  return {{"status", p.status}, {"mpesaReceiptNumber", or_null(p.mpesa_receipt_number)}};
}

http::Json to_json(const storage::Refund& r) {
  return {{"id", r.id},
          {"paymentId", r.payment_id},
          {"amount", http::from_hundredths(r.amount)},
          {"reason", r.reason},
          {"status", r.status}};
}

// The receipt here is a plain string rather than an optional, so it goes out as stored, with no
// null case.
http::Json to_json(const storage::UnmatchedPayment& u) {
  return {{"id", u.id},
          {"amount", http::from_hundredths(u.amount)},
          {"currency", u.currency},
          {"phoneNumber", u.phone_number},
          {"mpesaReceiptNumber", u.mpesa_receipt_number},
          {"billReference", u.bill_reference}};
}

}  // namespace brimhale::payments
