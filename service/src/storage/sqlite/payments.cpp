/*
 * Keeps payment records and M-Pesa prompt results in SQLite behind SqlitePayments. Every read
 * joins the property and takes its currency from there, not from the payment row. set_checkout
 * moves a prompt from initiated to pending, and settle or close_unanswered end it. Each of these
 * updates names the status it expects, so a write that loses a race matches no row instead of
 * overwriting. keep_early_result parks a result under its checkout request id, and
 * take_early_result removes and returns it, so each parked result is handed out at most once.
 */
#include "storage/sqlite/payments.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace brimhale::storage {
namespace sql {
constexpr auto kPaymentColumns =
    "SELECT x.id, x.property_id, x.booking_id, x.type, x.amount, p.currency, x.provider, x.status, x.receipt,"
    " x.phone_number, x.is_manual, x.checkout_request_id, x.merchant_request_id, x.result_description, x.created_at,"
    " x.closed_unanswered FROM payments x JOIN properties p ON p.id = x.property_id ";
// A null parameter makes its clause true, so an empty filter lists every payment of the property,
// oldest first, with rowid breaking ties in created_at.
constexpr auto kListPayments =
    "WHERE x.property_id = ?1 AND (?2 IS NULL OR x.booking_id = ?2) AND (?3 IS NULL OR x.is_manual = ?3)"
    " AND (?4 IS NULL OR x.status = ?4) ORDER BY x.created_at, x.rowid";
constexpr auto kFindPayment = "WHERE x.property_id = ?1 AND x.id = ?2";
// Unlike the other lookups, this one is not scoped by property; if several rows shared the id,
// one_payment returns only the first row stepped.
constexpr auto kFindByCheckout = "WHERE x.checkout_request_id = ?1";
constexpr auto kLatestPrompt =
    "WHERE x.booking_id = ?1 AND x.provider = 'mpesa' ORDER BY x.created_at DESC, x.rowid DESC LIMIT 1";
// Only a prompt still initiated or pending counts as live; the newest one wins.
constexpr auto kLivePrompt =
    "WHERE x.booking_id = ?1 AND x.provider = 'mpesa' AND x.status IN ('initiated', 'pending')"
    " ORDER BY x.created_at DESC, x.rowid DESC LIMIT 1";
// Across all properties; the status list matches the payments_waiting partial index. A cutoff of t
// returns the prompts created at or before t, oldest first.
constexpr auto kWaitingPrompts =
    "WHERE x.status IN ('initiated', 'pending') AND x.provider = 'mpesa' AND x.created_at <= ?1"
    " ORDER BY x.created_at, x.rowid";
// A receipt seen only on failed rows does not count as known.
constexpr auto kReceiptKnown = "SELECT 1 FROM payments WHERE receipt = ?1 AND status <> 'failed'";
constexpr auto kAnyCompleted = "SELECT 1 FROM payments WHERE booking_id = ?1 AND status = 'completed'";
constexpr auto kInsertPayment =
    "INSERT INTO payments (id, property_id, booking_id, type, amount, provider, status, receipt, phone_number,"
    " is_manual, checkout_request_id, merchant_request_id, result_description, created_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
constexpr auto kSetCheckout =
    "UPDATE payments SET checkout_request_id = ?2, merchant_request_id = ?3, status = 'pending'"
    " WHERE id = ?1 AND status = 'initiated'";
// ?2 is the status the caller expects; a null receipt or description keeps the stored value
// through COALESCE.
constexpr auto kSettle =
    "UPDATE payments SET status = ?3, receipt = COALESCE(?4, receipt),"
    " result_description = COALESCE(?5, result_description) WHERE id = ?1 AND status = ?2";
// Also sets closed_unanswered, which a failure written through settle never sets.
constexpr auto kCloseUnanswered =
    "UPDATE payments SET status = 'failed', closed_unanswered = 1, result_description = ?3 WHERE id = ?1 AND status = "
    "?2";
constexpr auto kKeepEarly = "INSERT OR IGNORE INTO early_stk_results (checkout_request_id, body) VALUES (?1, ?2)";
// Deletes and returns in one statement, so a parked result cannot be read twice.
constexpr auto kTakeEarly = "DELETE FROM early_stk_results WHERE checkout_request_id = ?1 RETURNING body";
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
  p.closed_unanswered = st.integer(15) != 0;
  return p;
}

std::optional<Payment> one_payment(Statement& st) {
  if (!st.step()) return std::nullopt;
  return payment_row(st);
}

// An early result is kept as a small JSON object of its fields: our own
// form, not the provider's.
using Json = nlohmann::json;

// Absent optional fields are left out rather than written as null, and early_result reads them
// back as absent.
std::string early_body(const PromptResult& r) {
  Json j = {{"merchantRequestId", r.merchant_request_id}, {"resultCode", r.result_code}, {"resultDesc", r.result_desc}};
  if (r.amount) j["amount"] = *r.amount;
  if (r.receipt) j["receipt"] = *r.receipt;
  if (r.phone) j["phone"] = *r.phone;
  return j.dump();
}

std::optional<std::string> text_of(const Json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
  return j[key].get<std::string>();
}

PromptResult early_result(const std::string& checkout_request_id, const std::string& body) {
  // With exceptions off, bad input parses to a discarded value, which is not an object.
  const auto j = Json::parse(body, nullptr, false);
  PromptResult r;
  r.checkout_request_id = checkout_request_id;
  if (!j.is_object()) return r;  // unreadable: a result that paid nothing
  r.merchant_request_id = text_of(j, "merchantRequestId").value_or("");
  r.result_code = j.value("resultCode", std::int64_t{-1});
  r.result_desc = text_of(j, "resultDesc").value_or("");
  // Only an integer amount is taken; a float or a string leaves amount empty.
  if (j.contains("amount") && j["amount"].is_number_integer()) r.amount = j["amount"].get<std::int64_t>();
  r.receipt = text_of(j, "receipt");
  r.phone = text_of(j, "phone");
  return r;
}

}  // namespace

std::vector<Payment> SqlitePayments::list(const std::string& property_id, const PaymentFilter& f) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kListPayments);
  st.bind(1, property_id).bind(2, f.booking_id).bind(4, f.status);
  // is_manual is turned into 0 or 1 by hand, or bound as null when unset, so the query's ?3 IS
  // NULL test drops that filter.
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
  return db_.exists(sql::kReceiptKnown, receipt);
}

std::optional<Payment> SqlitePayments::latest_prompt(const std::string& booking_id) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kLatestPrompt);
  st.bind(1, booking_id);
  return one_payment(st);
}

std::optional<Payment> SqlitePayments::live_prompt(const std::string& booking_id) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kLivePrompt);
  st.bind(1, booking_id);
  return one_payment(st);
}

std::vector<Payment> SqlitePayments::waiting_prompts(UnixTime cutoff) {
  auto st = db_.prepare(std::string(sql::kPaymentColumns) + sql::kWaitingPrompts);
  st.bind(1, cutoff);
  std::vector<Payment> out;
  while (st.step()) out.push_back(payment_row(st));
  return out;
}

bool SqlitePayments::any_completed(const std::string& booking_id) {
  return db_.exists(sql::kAnyCompleted, booking_id);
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
  // The change count is ignored: a payment no longer initiated is left as it is, and the caller is
  // not told.
  db_.change(sql::kSetCheckout, id, checkout_request_id, merchant_request_id);
}

bool SqlitePayments::settle(const std::string& id, const std::string& from, const std::string& to,
                            const std::optional<std::string>& receipt, const std::optional<std::string>& description) {
  // False means the row was no longer in status from, or the id is unknown.
  return db_.change(sql::kSettle, id, from, to, receipt, description) > 0;
}

bool SqlitePayments::close_unanswered(const std::string& id, const std::string& from, const std::string& reason) {
  return db_.change(sql::kCloseUnanswered, id, from, reason) > 0;
}

void SqlitePayments::keep_early_result(const PromptResult& r) {
  db_.change(sql::kKeepEarly, r.checkout_request_id, early_body(r));
}

std::optional<PromptResult> SqlitePayments::take_early_result(const std::string& checkout_request_id) {
  auto st = db_.prepare(sql::kTakeEarly);
  st.bind(1, checkout_request_id);
  if (!st.step()) return std::nullopt;
  auto result = early_result(checkout_request_id, st.text(0));
  // Steps the statement to its end so it completes; only the first returned body is used.
  while (st.step()) {
  }
  return result;
}

}  // namespace brimhale::storage
