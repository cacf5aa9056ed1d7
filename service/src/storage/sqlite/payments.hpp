/*
 * Declares the SQLite payment repository over a borrowed connection that must outlive it. Each
 * method runs on that connection, so its writes join any transaction the caller has open there.
 */
#pragma once

#include "storage/payments.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqlitePayments final : public PaymentRepository {
 public:
  explicit SqlitePayments(Connection& db) : db_(db) {}
  std::vector<Payment> list(const std::string& property_id, const PaymentFilter& filter) override;
  std::optional<Payment> find(const std::string& property_id, const std::string& id) override;
  std::optional<Payment> find_by_checkout(const std::string& checkout_request_id) override;
  bool receipt_known(const std::string& receipt) override;
  std::optional<Payment> latest_prompt(const std::string& booking_id) override;
  std::optional<Payment> live_prompt(const std::string& booking_id) override;
  std::vector<Payment> waiting_prompts(UnixTime cutoff) override;
  bool any_completed(const std::string& booking_id) override;
  void create(const Payment& payment) override;
  void set_checkout(const std::string& id, const std::string& checkout_request_id,
                    const std::string& merchant_request_id) override;
  // from is the status the row must still have; the write happens only then.
  bool settle(const std::string& id, const std::string& from, const std::string& to,
              const std::optional<std::string>& receipt, const std::optional<std::string>& description) override;
  bool close_unanswered(const std::string& id, const std::string& from, const std::string& reason) override;
  // Parks a prompt result under its checkout request id until take_early_result removes it.
  void keep_early_result(const PromptResult& result) override;
  std::optional<PromptResult> take_early_result(const std::string& checkout_request_id) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
