#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/records.hpp"

namespace brimhale::storage {

struct Refund {
  std::string id;
  std::string property_id;
  std::string payment_id;
  std::int64_t amount = 0;
  std::string reason;
  std::string status;  // "requested", "completed" or "rejected"
  std::string requested_by;
  UnixTime created_at = 0;
};

class RefundRepository {
 public:
  virtual ~RefundRepository() = default;
  virtual std::optional<Refund> find(const std::string& property_id, const std::string& id) = 0;
  // What requested and completed refunds of the payment add up to.
  virtual std::int64_t committed(const std::string& payment_id) = 0;
  // What completed refunds of the payment add up to.
  virtual std::int64_t refunded(const std::string& payment_id) = 0;
  virtual void create(const Refund& refund) = 0;
  // False when it was no longer "requested".
  virtual bool settle(const std::string& id, const std::string& to, UnixTime now) = 0;
};

}  // namespace brimhale::storage
