/*
 * Shapes rate plans and cancellation policies as JSON replies. Hundredths are turned back into
 * decimal values through from_hundredths, and a plan without a policy id shows null.
 */
#include "pricing/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::pricing {

http::Json to_json(const storage::RatePlan& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"roomTypeId", p.room_type_id},
          {"priceOverride", http::from_hundredths(p.price_override)},
          {"cancellationPolicyId", p.cancellation_policy_id ? http::Json(*p.cancellation_policy_id) : nullptr},
          {"validFrom", p.valid_from},
          {"validTo", p.valid_to},
          {"isActive", p.is_active}};
}

http::Json to_json(const storage::CancellationPolicy& p) {
  auto tiers = http::Json::array();
  for (const auto& t : p.tiers) {
    // Each tier carries only the key for its own unit, mirroring the rule read_tier applies on
    // input that exactly one of the two is given.
    const auto key = t.unit == storage::RefundTier::Unit::Hours ? "hours_before" : "days_before";
    tiers.push_back({{key, t.before}, {"refund_pct", http::from_hundredths(t.refund_pct)}});
  }
  return {{"id", p.id},
          {"name", p.name},
          {"depositPct", http::from_hundredths(p.deposit_pct)},
          {"isDefault", p.is_default},
          {"tiers", tiers}};
}

}  // namespace brimhale::pricing
