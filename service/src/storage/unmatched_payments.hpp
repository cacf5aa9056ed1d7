#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

// Money that came in through M-Pesa for which no booking was found.
struct UnmatchedPayment {
  std::string id;
  std::optional<std::string> property_id;  // none: arrived at the group's till, any property may claim it
  std::int64_t amount = 0;
  std::string currency;
  std::string phone_number;
  std::string mpesa_receipt_number;
  std::string bill_reference;
  std::optional<std::string> note;
  UnixTime created_at = 0;
  bool linked = false;  // already applied to a booking
};

class UnmatchedPaymentRepository {
 public:
  virtual ~UnmatchedPaymentRepository() = default;
  // Those not yet linked that the property may claim, oldest first.
  virtual std::vector<UnmatchedPayment> list(const std::string& property_id) = 0;
  // One the property may claim, linked or not.
  virtual std::optional<UnmatchedPayment> find(const std::string& property_id, const std::string& id) = 0;
  virtual bool receipt_known(const std::string& receipt) = 0;
  // Throws Error{Conflict} when the receipt is already recorded.
  virtual void create(const UnmatchedPayment& payment) = 0;
  // Marks it linked; false when it already was, so it is applied once only.
  virtual bool link(const std::string& id, const std::string& booking_id, const std::string& payment_id,
                    UnixTime now) = 0;
};

}  // namespace brimhale::storage
