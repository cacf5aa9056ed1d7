#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

// Amounts are hundredths of the property's currency; every call that takes an
// id also takes the property, so a record of another property is not found.

struct Payment {
  std::string id;
  std::string property_id;
  std::string booking_id;
  std::string type;  // "deposit", "balance" or "full"
  std::int64_t amount = 0;
  std::string currency;  // read only, the property's
  std::string provider;  // "mpesa" (a prompt), "mpesa_c2b", "mpesa_manual", "mpesa_desk" or "cash"
  std::string status;    // "initiated", "pending", "completed", "failed" or "reversed"
  std::optional<std::string> mpesa_receipt_number;
  std::string phone_number;
  bool is_manual = false;
  std::optional<std::string> checkout_request_id;
  std::optional<std::string> merchant_request_id;
  std::optional<std::string> result_description;
  UnixTime created_at = 0;
  // A prompt closed "failed" because M-Pesa never said how it ended; a
  // success that comes later still counts.
  bool closed_unanswered = false;
};

// A prompt's outcome as the provider reported it, already read.
struct PromptResult {
  std::string checkout_request_id;
  std::string merchant_request_id;
  std::int64_t result_code = -1;  // 0: paid
  std::string result_desc;
  std::optional<std::int64_t> amount;  // hundredths
  std::optional<std::string> receipt;
  std::optional<std::string> phone;
};

struct PaymentFilter {
  std::optional<std::string> booking_id;
  std::optional<bool> is_manual;
  std::optional<std::string> status;
};

class PaymentRepository {
 public:
  virtual ~PaymentRepository() = default;
  // Oldest first.
  virtual std::vector<Payment> list(const std::string& property_id, const PaymentFilter& filter) = 0;
  virtual std::optional<Payment> find(const std::string& property_id, const std::string& id) = 0;
  virtual std::optional<Payment> find_by_checkout(const std::string& checkout_request_id) = 0;
  // A payment carrying this receipt that was not refused.
  virtual bool receipt_known(const std::string& receipt) = 0;
  // The newest prompt sent for the booking.
  virtual std::optional<Payment> latest_prompt(const std::string& booking_id) = 0;
  // The booking's prompt still waiting for its outcome ("initiated" or
  // "pending"); the newest when there are several.
  virtual std::optional<Payment> live_prompt(const std::string& booking_id) = 0;
  // Prompts of every property still waiting for their outcome that were
  // created at or before `cutoff`, oldest first.
  virtual std::vector<Payment> waiting_prompts(UnixTime cutoff) = 0;
  virtual bool any_completed(const std::string& booking_id) = 0;
  // Throws Error{Conflict} when the receipt or checkout id is already recorded.
  virtual void create(const Payment& payment) = 0;
  virtual void set_checkout(const std::string& id, const std::string& checkout_request_id,
                            const std::string& merchant_request_id) = 0;
  // Moves a payment on; false when it was no longer in `from`, so two callers cannot both settle it.
  virtual bool settle(const std::string& id, const std::string& from, const std::string& to,
                      const std::optional<std::string>& receipt, const std::optional<std::string>& description) = 0;
  // Closes a prompt still in `from` as "failed" for want of an answer, marked so; false as settle().
  virtual bool close_unanswered(const std::string& id, const std::string& from, const std::string& reason) = 0;

  // A prompt's result that arrived before the provider's answer to the prompt
  // was stored; the first kept for a checkout id stays. Taking it removes it.
  virtual void keep_early_result(const PromptResult& result) = 0;
  virtual std::optional<PromptResult> take_early_result(const std::string& checkout_request_id) = 0;
};

}  // namespace brimhale::storage
