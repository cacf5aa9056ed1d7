#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// Rate plans, always named with their property.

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

}  // namespace brimhale::storage
