#include <string>

#include "storage/sqlite/frontdesk.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kPaymentColumns =
    "SELECT x.id, x.property_id, x.booking_id, x.type, x.amount, p.currency, x.provider, x.status, x.receipt,"
    " x.phone_number, x.is_manual, x.checkout_request_id, x.merchant_request_id, x.result_description, x.created_at"
    " FROM payments x JOIN properties p ON p.id = x.property_id ";
constexpr auto kListPayments =
    "WHERE x.property_id = ?1 AND (?2 IS NULL OR x.booking_id = ?2) AND (?3 IS NULL OR x.is_manual = ?3)"
    " AND (?4 IS NULL OR x.status = ?4) ORDER BY x.created_at, x.rowid";
constexpr auto kFindPayment = "WHERE x.property_id = ?1 AND x.id = ?2";
constexpr auto kFindByCheckout = "WHERE x.checkout_request_id = ?1";
constexpr auto kLatestPrompt =
    "WHERE x.booking_id = ?1 AND x.provider = 'mpesa' ORDER BY x.created_at DESC, x.rowid DESC LIMIT 1";
constexpr auto kReceiptKnown = "SELECT 1 FROM payments WHERE receipt = ?1 AND status <> 'failed'";
constexpr auto kAnyCompleted = "SELECT 1 FROM payments WHERE booking_id = ?1 AND status = 'completed'";
constexpr auto kInsertPayment =
    "INSERT INTO payments (id, property_id, booking_id, type, amount, provider, status, receipt, phone_number,"
    " is_manual, checkout_request_id, merchant_request_id, result_description, created_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr auto kSetCheckout =
    "UPDATE payments SET checkout_request_id = ?2, merchant_request_id = ?3, status = 'pending'"
    " WHERE id = ?1 AND status = 'initiated'";
constexpr auto kSettle =
    "UPDATE payments SET status = ?3, receipt = COALESCE(?4, receipt),"
    " result_description = COALESCE(?5, result_description) WHERE id = ?1 AND status = ?2";
constexpr auto kKeepEarly = "INSERT OR IGNORE INTO early_stk_results (checkout_request_id, body) VALUES (?1, ?2)";
constexpr auto kTakeEarly = "DELETE FROM early_stk_results WHERE checkout_request_id = ?1 RETURNING body";

constexpr auto kRefundColumns =
    "SELECT id, property_id, payment_id, amount, reason, status, requested_by, created_at FROM refunds ";
constexpr auto kFindRefund = "WHERE property_id = ?1 AND id = ?2";
constexpr auto kCommitted =
    "SELECT COALESCE(SUM(amount), 0) FROM refunds WHERE payment_id = ?1 AND status IN ('requested', 'completed')";
constexpr auto kInsertRefund =
    "INSERT INTO refunds (id, property_id, payment_id, amount, reason, status, requested_by, created_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr auto kSettleRefund = "UPDATE refunds SET status = ?2, decided_at = ?3 WHERE id = ?1 AND status = 'requested'";

constexpr auto kUnmatchedColumns =
    "SELECT u.id, u.property_id, u.amount, COALESCE(p.currency, 'KES'), u.phone_number, u.receipt, u.bill_reference,"
    " u.note, u.created_at, u.linked_at IS NOT NULL FROM unmatched_payments u LEFT JOIN properties p ON p.id = ?1 ";
// The property's own, or arrived at the group's till and so anyone's to claim.
constexpr auto kClaimable = "WHERE (u.property_id IS NULL OR u.property_id = ?1) ";
constexpr auto kListUnmatched = "AND u.linked_at IS NULL ORDER BY u.created_at, u.rowid";
constexpr auto kFindUnmatched = "AND u.id = ?2";
constexpr auto kUnmatchedReceipt = "SELECT 1 FROM unmatched_payments WHERE receipt = ?1";
constexpr auto kInsertUnmatched =
    "INSERT INTO unmatched_payments (id, property_id, amount, phone_number, receipt, bill_reference, note,"
    " created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr auto kLink =
    "UPDATE unmatched_payments SET booking_id = ?2, payment_id = ?3, linked_at = ?4 WHERE id = ?1"
    " AND linked_at IS NULL";

constexpr auto kApplicants =
    "SELECT id, first_name, last_name, email, phone, created_at FROM applicants ORDER BY created_at, rowid";
constexpr auto kApplicantEmail = "SELECT 1 FROM applicants WHERE email = ?1";
constexpr auto kInsertApplicant =
    "INSERT INTO applicants (id, first_name, last_name, email, phone, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr auto kFindApplicant =
    "SELECT id, first_name, last_name, email, phone, created_at FROM applicants WHERE id = ?1";
constexpr auto kRemoveApplicant = "DELETE FROM applicants WHERE id = ?1";
}  // namespace sql

namespace {

Payment payment_row(const Statement& st) {
  Payment p;
  p.id = st.text(0);
  p.property_id = st.text(1);
  p.booking_id = st.text(2);
  p.type = st.text(3);
  p.amount = st.integer(4);
  p.currency = st.text(5);
  p.provider = st.text(6);
  p.status = st.text(7);
  p.mpesa_receipt_number = st.optional_text(8);
  p.phone_number = st.text(9);
  p.is_manual = st.integer(10) != 0;
  p.checkout_request_id = st.optional_text(11);
  p.merchant_request_id = st.optional_text(12);
  p.result_description = st.optional_text(13);
  p.created_at = st.integer(14);
  return p;
}

std::optional<Payment> one_payment(Statement& st) {
  if (!st.step()) return std::nullopt;
  return payment_row(st);
}

UnmatchedPayment unmatched_row(const Statement& st) {
  return {st.text(0), st.optional_text(1), st.integer(2),       st.text(3),    st.text(4),
          st.text(5), st.text(6),          st.optional_text(7), st.integer(8), st.integer(9) != 0};
}

bool exists(Connection& db, const char* sql, const std::string& value) {
  auto st = db.prepare(sql);
  st.bind(1, value);
  return st.step();
}

}  // namespace

std::vector<Payment> SqlitePayments::list(const std::string& property_id, const PaymentFilter& f) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kListPayments);
  st.bind(1, property_id).bind(2, f.booking_id).bind(4, f.status);
  if (f.is_manual) {
    st.bind(3, std::int64_t{*f.is_manual ? 1 : 0});
  } else {
    st.bind_null(3);
  }
  std::vector<Payment> out;
  while (st.step()) out.push_back(payment_row(st));
  return out;
}

std::optional<Payment> SqlitePayments::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kFindPayment);
  st.bind(1, property_id).bind(2, id);
  return one_payment(st);
}

std::optional<Payment> SqlitePayments::find_by_checkout(const std::string& checkout_request_id) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kFindByCheckout);
  st.bind(1, checkout_request_id);
  return one_payment(st);
}

bool SqlitePayments::receipt_known(const std::string& receipt) {
  return exists(db_, sql::kReceiptKnown, receipt);
}

std::optional<Payment> SqlitePayments::latest_prompt(const std::string& booking_id) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kLatestPrompt);
  st.bind(1, booking_id);
  return one_payment(st);
}

bool SqlitePayments::any_completed(const std::string& booking_id) {
  return exists(db_, sql::kAnyCompleted, booking_id);
}

void SqlitePayments::create(const Payment& p) {
  auto st = db_.prepare(sql::kInsertPayment);
  st.bind(1, p.id).bind(2, p.property_id).bind(3, p.booking_id).bind(4, p.type).bind(5, p.amount);
  st.bind(6, p.provider).bind(7, p.status).bind(8, p.mpesa_receipt_number).bind(9, p.phone_number);
  st.bind(10, std::int64_t{p.is_manual ? 1 : 0}).bind(11, p.checkout_request_id).bind(12, p.merchant_request_id);
  st.bind(13, p.result_description).bind(14, p.created_at);
  st.run();
}

void SqlitePayments::set_checkout(const std::string& id, const std::string& checkout_request_id,
                                  const std::string& merchant_request_id) {
  db_.change(sql::kSetCheckout, id, checkout_request_id, merchant_request_id);
}

bool SqlitePayments::settle(const std::string& id, const std::string& from, const std::string& to,
                            const std::optional<std::string>& receipt, const std::optional<std::string>& description) {
  return db_.change(sql::kSettle, id, from, to, receipt, description) > 0;
}

void SqlitePayments::keep_early_result(const std::string& checkout_request_id, const std::string& body) {
  db_.change(sql::kKeepEarly, checkout_request_id, body);
}

std::optional<std::string> SqlitePayments::take_early_result(const std::string& checkout_request_id) {
  auto st = db_.prepare(sql::kTakeEarly);
  st.bind(1, checkout_request_id);
  if (!st.step()) return std::nullopt;
  auto body = st.text(0);
  while (st.step()) {
  }
  return body;
}

std::optional<Refund> SqliteRefunds::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kRefundColumns) + sql::kFindRefund);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return Refund{st.text(0), st.text(1), st.text(2), st.integer(3), st.text(4), st.text(5), st.text(6), st.integer(7)};
}

std::int64_t SqliteRefunds::committed(const std::string& payment_id) {
  auto st = db_.prepare(sql::kCommitted);
  st.bind(1, payment_id);
  st.step();
  return st.integer(0);
}

void SqliteRefunds::create(const Refund& r) {
  auto st = db_.prepare(sql::kInsertRefund);
  st.bind(1, r.id).bind(2, r.property_id).bind(3, r.payment_id).bind(4, r.amount).bind(5, r.reason);
  st.bind(6, r.status).bind(7, r.requested_by).bind(8, r.created_at);
  st.run();
}

bool SqliteRefunds::settle(const std::string& id, const std::string& to, UnixTime now) {
  return db_.change(sql::kSettleRefund, id, to, now) > 0;
}

std::vector<UnmatchedPayment> SqliteUnmatchedPayments::list(const std::string& property_id) {
  auto st = db_.prepare(std::string(sql::kUnmatchedColumns) + sql::kClaimable + sql::kListUnmatched);
  st.bind(1, property_id);
  std::vector<UnmatchedPayment> out;
  while (st.step()) out.push_back(unmatched_row(st));
  return out;
}

std::optional<UnmatchedPayment> SqliteUnmatchedPayments::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kUnmatchedColumns) + sql::kClaimable + sql::kFindUnmatched);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return unmatched_row(st);
}

bool SqliteUnmatchedPayments::receipt_known(const std::string& receipt) {
  return exists(db_, sql::kUnmatchedReceipt, receipt);
}

void SqliteUnmatchedPayments::create(const UnmatchedPayment& u) {
  auto st = db_.prepare(sql::kInsertUnmatched);
  st.bind(1, u.id).bind(2, u.property_id).bind(3, u.amount).bind(4, u.phone_number).bind(5, u.mpesa_receipt_number);
  st.bind(6, u.bill_reference).bind(7, u.note).bind(8, u.created_at);
  st.run();
}

bool SqliteUnmatchedPayments::link(const std::string& id, const std::string& booking_id, const std::string& payment_id,
                                   UnixTime now) {
  return db_.change(sql::kLink, id, booking_id, payment_id, now) > 0;
}

namespace {
Applicant applicant_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.optional_text(4), st.integer(5)};
}
}  // namespace

std::vector<Applicant> SqliteApplicants::list() {
  auto st = db_.prepare(sql::kApplicants);
  std::vector<Applicant> out;
  while (st.step()) out.push_back(applicant_row(st));
  return out;
}

std::optional<Applicant> SqliteApplicants::find(const std::string& id) {
  auto st = db_.prepare(sql::kFindApplicant);
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return applicant_row(st);
}

bool SqliteApplicants::remove(const std::string& id) {
  return db_.change(sql::kRemoveApplicant, id) > 0;
}

bool SqliteApplicants::email_pending(const std::string& email) {
  return exists(db_, sql::kApplicantEmail, email);
}

void SqliteApplicants::create(const Applicant& a) {
  auto st = db_.prepare(sql::kInsertApplicant);
  st.bind(1, a.id).bind(2, a.first_name).bind(3, a.last_name).bind(4, a.email).bind(5, a.phone).bind(6, a.created_at);
  st.run();
}

}  // namespace brimhale::storage
