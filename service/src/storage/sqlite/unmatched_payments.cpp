/*
 * Keeps M-Pesa payments that matched no booking, in SQLite. The reads are built by joining
 * fragments: the shared SELECT, then the claimable filter, then either the list tail or the id
 * match. The fragments only work in that order, and each ends with the space the next one needs.
 * Bind slot ?1 is the asking property in both reads, used both to filter rows and to pick the
 * currency. link stamps a row only while it is unlinked, so a payment is applied to at most one
 * booking.
 */
#include "storage/sqlite/unmatched_payments.hpp"

namespace brimhale::storage {
namespace sql {
// The currency is that of the property asking (?1), not of the payment's own property, and it
// falls back to 'KES' when no properties row has that id.
constexpr auto kUnmatchedColumns =
    "SELECT u.id, u.property_id, u.amount, COALESCE(p.currency, 'KES'), u.phone_number, u.receipt, u.bill_reference,"
    " u.note, u.created_at, u.linked_at IS NOT NULL FROM unmatched_payments u LEFT JOIN properties p ON p.id = ?1 ";
// The property's own, or arrived at the group's till and so anyone's to claim.
constexpr auto kClaimable = "WHERE (u.property_id IS NULL OR u.property_id = ?1) ";
// Payments with the same created_at, such as two in the same second, fall back to insertion order.
constexpr auto kListUnmatched = "AND u.linked_at IS NULL ORDER BY u.created_at, u.rowid";
constexpr auto kFindUnmatched = "AND u.id = ?2";
constexpr auto kUnmatchedReceipt = "SELECT 1 FROM unmatched_payments WHERE receipt = ?1";
constexpr auto kInsertUnmatched =
    "INSERT INTO unmatched_payments (id, property_id, amount, phone_number, receipt, bill_reference, note,"
    " created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr auto kLink =
    "UPDATE unmatched_payments SET booking_id = ?2, payment_id = ?3, linked_at = ?4 WHERE id = ?1"
    " AND linked_at IS NULL";
}  // namespace sql

namespace {

UnmatchedPayment unmatched_row(const Statement& st) {
  return {st.text(0), st.optional_text(1), st.integer(2),       st.text(3),    st.text(4),
          st.text(5), st.text(6),          st.optional_text(7), st.integer(8), st.integer(9) != 0};
}

}  // namespace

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
  return db_.exists(sql::kUnmatchedReceipt, receipt);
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

}  // namespace brimhale::storage
