#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// Rate plans and cancellation policies, always named with their property.

struct RatePlan {
  std::string id;
  std::string property_id;
  std::string room_type_id;
  std::string name;
  std::int64_t price_override = 0;                    // hundredths
  std::optional<std::string> cancellation_policy_id;  // none: the property's default applies
  std::string valid_from;                             // YYYY-MM-DD
  std::string valid_to;
  bool is_active = true;
};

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

class RatePlanRepository {
 public:
  virtual ~RatePlanRepository() = default;
  // In the order they were created.
  virtual std::vector<RatePlan> list(const std::string& property_id,
                                     const std::optional<std::string>& room_type_id) = 0;
  virtual std::optional<RatePlan> find(const std::string& property_id, const std::string& id) = 0;
  // Throws Error{Conflict} when the room type or the policy does not exist.
  virtual void create(const RatePlan& plan) = 0;
  // False when the property holds no such plan.
  virtual bool set_active(const std::string& property_id, const std::string& id, bool active) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
  // Plans that named the policy fall back to the property's default.
  virtual void forget_policy(const std::string& property_id, const std::string& policy_id) = 0;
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
