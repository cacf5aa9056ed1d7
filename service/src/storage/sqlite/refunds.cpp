/*
 * Reads and writes refund rows in SQLite and sums them per payment. committed counts requested and
 * completed refunds, refunded counts only completed ones, so the gap between the two is the amount
 * still pending. settle moves a refund out of 'requested' at most once.
 */
#include "storage/sqlite/refunds.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kRefundColumns =
    "SELECT id, property_id, payment_id, amount, reason, status, requested_by, created_at FROM refunds ";
constexpr auto kFindRefund = "WHERE property_id = ?1 AND id = ?2";
// Example: completed 3000, requested 2000 and 1000 in any other status give 5000; with no rows
// COALESCE yields 0, so the single aggregate row always exists.
constexpr auto kCommitted =
    "SELECT COALESCE(SUM(amount), 0) FROM refunds WHERE payment_id = ?1 AND status IN ('requested', 'completed')";
constexpr auto kRefunded =
    "SELECT COALESCE(SUM(amount), 0) FROM refunds WHERE payment_id = ?1 AND status = 'completed'";
constexpr auto kInsertRefund =
    "INSERT INTO refunds (id, property_id, payment_id, amount, reason, status, requested_by, created_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// Only a refund still 'requested' matches, so settling the same refund twice returns false the
// second time.
constexpr auto kSettleRefund = "UPDATE refunds SET status = ?2, decided_at = ?3 WHERE id = ?1 AND status = 'requested'";
}  // namespace sql

std::optional<Refund> SqliteRefunds::find(const std::string& property_id, const std::string& id) {
  // kRefundColumns ends in a space so the WHERE clause can be appended directly.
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

std::int64_t SqliteRefunds::refunded(const std::string& payment_id) {
  auto st = db_.prepare(sql::kRefunded);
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

}  // namespace brimhale::storage
