/*
 * Applies rate plan and cancellation policy rules inside a storage session supplied by the caller.
 * New rows get a fresh random id and are checked against rows of the same property before insert.
 * Updates and removals return a not found refusal when storage reports no matching row under that
 * property. The policy functions move the default flag by clearing the old default before setting
 * a new one.
 */
#include "pricing/domain.hpp"

#include "common/crypto.hpp"

namespace brimhale::pricing {
namespace {

domain::Refusal no_such_plan() {
  return domain::not_found("This rate plan does not exist.");
}
domain::Refusal no_such_policy() {
  return domain::not_found("This cancellation policy does not exist.");
}

}  // namespace

std::vector<storage::RatePlan> list_plans(storage::Session& s, const std::string& property_id,
                                          const std::optional<std::string>& room_type_id) {
  return s.rate_plans().list(property_id, room_type_id);
}

domain::Outcome<storage::RatePlan> create_plan(storage::Session& s, storage::RatePlan plan) {
  plan.id = common::random_uuid();
  // Both references are looked up under plan.property_id, so a room type or policy id belonging to
  // another property is refused as if it did not exist.
  if (!s.room_types().find(plan.property_id, plan.room_type_id)) {
    return domain::invalid("The field 'roomTypeId' must name a room type of this property.");
  }
  if (plan.cancellation_policy_id && !s.cancellation_policies().find(plan.property_id, *plan.cancellation_policy_id)) {
    return domain::invalid("The field 'cancellationPolicyId' must name a cancellation policy of this property.");
  }
  s.rate_plans().create(plan);
  return plan;
}

domain::Outcome<storage::RatePlan> set_plan_active(storage::Session& s, const std::string& property_id,
                                                   const std::string& id, bool active) {
  // A false result from set_active becomes no_such_plan. Otherwise the plan is read back, so the
  // reply carries every stored field.
  if (!s.rate_plans().set_active(property_id, id, active)) return no_such_plan();
  return *s.rate_plans().find(property_id, id);
}

domain::Outcome<std::string> remove_plan(storage::Session& s, const std::string& property_id, const std::string& id) {
  if (!s.rate_plans().remove(property_id, id)) return no_such_plan();
  return id;
}

std::vector<storage::CancellationPolicy> list_policies(storage::Session& s, const std::string& property_id) {
  return s.cancellation_policies().list(property_id);
}

domain::Outcome<storage::CancellationPolicy> create_policy(storage::Session& s, storage::CancellationPolicy policy) {
  policy.id = common::random_uuid();
  auto& policies = s.cancellation_policies();
  // The first policy of a property becomes its default whatever was asked. Any new default clears
  // the previous one before the insert, so the property does not end up with two defaults.
  if (!policies.any(policy.property_id)) policy.is_default = true;
  if (policy.is_default) policies.clear_default(policy.property_id);
  policies.create(policy);
  return policy;
}

domain::Outcome<storage::CancellationPolicy> make_default_policy(storage::Session& s, const std::string& property_id,
                                                                 const std::string& id) {
  auto& policies = s.cancellation_policies();
  auto policy = policies.find(property_id, id);
  if (!policy) return no_such_policy();
  // Clearing before marking means that making the current default the default again simply sets it
  // again. The returned copy is patched locally rather than read back.
  policies.clear_default(property_id);
  policies.mark_default(property_id, policy->id);
  policy->is_default = true;
  return std::move(*policy);
}

domain::Outcome<std::string> remove_policy(storage::Session& s, const std::string& property_id, const std::string& id) {
  auto& policies = s.cancellation_policies();
  const auto policy = policies.find(property_id, id);
  if (!policy) return no_such_policy();
  if (policy->is_default) {
    return domain::conflict(
        "The default cancellation policy cannot be deleted. Make another policy the default first.");
  }
  // Plans naming this policy are detached before the policy row goes, so no plan keeps an id
  // pointing at a removed policy.
  s.rate_plans().forget_policy(property_id, policy->id);
  policies.remove(property_id, policy->id);
  return policy->id;
}

}  // namespace brimhale::pricing
