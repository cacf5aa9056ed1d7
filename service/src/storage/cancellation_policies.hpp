#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// Cancellation policies, always named with their property.

struct RefundTier {
  enum class Unit { Days, Hours };
  Unit unit = Unit::Days;
  std::int64_t before = 0;      // days or hours before
  std::int64_t refund_pct = 0;  // hundredths of a per cent
};

struct CancellationPolicy {
  std::string id;
  std::string property_id;
  std::string name;
  std::int64_t deposit_pct = 0;  // hundredths of a per cent
  bool is_default = false;
  std::vector<RefundTier> tiers;  // in their order
};

class CancellationPolicyRepository {
 public:
  virtual ~CancellationPolicyRepository() = default;
  // In the order they were created, each with its tiers.
  virtual std::vector<CancellationPolicy> list(const std::string& property_id) = 0;
  virtual std::optional<CancellationPolicy> find(const std::string& property_id, const std::string& id) = 0;
  virtual bool any(const std::string& property_id) = 0;
  // Throws Error{Conflict} when it would make a second default.
  virtual void create(const CancellationPolicy& policy) = 0;
  virtual void clear_default(const std::string& property_id) = 0;
  // False when the property holds no such policy; throws Error{Conflict}
  // when another policy of the property is still its default.
  virtual bool mark_default(const std::string& property_id, const std::string& id) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
};

}  // namespace brimhale::storage
