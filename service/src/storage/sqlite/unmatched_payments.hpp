/*
 * Declares the SQLite repository for unmatched payments; it holds only a reference to the
 * connection it was built with, so that Connection must outlive it and every call runs on it.
 */
#pragma once

#include "storage/sqlite/connection.hpp"
#include "storage/unmatched_payments.hpp"

namespace brimhale::storage {

class SqliteUnmatchedPayments final : public UnmatchedPaymentRepository {
 public:
  explicit SqliteUnmatchedPayments(Connection& db) : db_(db) {}
  std::vector<UnmatchedPayment> list(const std::string& property_id) override;
  std::optional<UnmatchedPayment> find(const std::string& property_id, const std::string& id) override;
  bool receipt_known(const std::string& receipt) override;
  void create(const UnmatchedPayment& payment) override;
  bool link(const std::string& id, const std::string& booking_id, const std::string& payment_id, UnixTime now) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
