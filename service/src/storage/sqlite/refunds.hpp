/*
 * Declares the SQLite refund repository over a borrowed Connection, which must outlive it;
 * committed and refunded return summed amounts for one payment.
 */
#pragma once

#include "storage/refunds.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteRefunds final : public RefundRepository {
 public:
  explicit SqliteRefunds(Connection& db) : db_(db) {}
  std::optional<Refund> find(const std::string& property_id, const std::string& id) override;
  std::int64_t committed(const std::string& payment_id) override;
  std::int64_t refunded(const std::string& payment_id) override;
  void create(const Refund& refund) override;
  bool settle(const std::string& id, const std::string& to, UnixTime now) override;

 private:
  // Shared with the session's other repositories.
  Connection& db_;
};

}  // namespace brimhale::storage
