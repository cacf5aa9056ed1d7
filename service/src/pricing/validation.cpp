/*
 * Reads new rate plans and cancellation policies from JSON bodies and returns the first refusal
 * met in field order. Prices and percentages are kept in hundredths, so 100% is 10000. Each refund
 * tier must pick exactly one unit, days or hours, and each unit has its own upper bound.
 */
#include "pricing/validation.hpp"

#include "http/json_fields.hpp"

namespace brimhale::pricing {
namespace {

using http::Checked;
using http::Json;

// In hundredths this is a price ceiling of 1000000000.00.
constexpr std::int64_t kMaxPrice = 1'000'000'000'00;  // hundredths
constexpr std::int64_t kHundredPercent = 100'00;      // hundredths
constexpr size_t kMaxTiers = 20;
constexpr std::int64_t kMaxDaysBefore = 3650;
// The hour limit matches the day limit: 3650 days times 24 is 87600 hours.
constexpr std::int64_t kMaxHoursBefore = kMaxDaysBefore * 24;

Checked<storage::RefundTier> read_tier(const Json& tier, size_t position) {
  // Positions are counted from 1, so the first list entry is named "Tier 1" in refusals.
  const auto name = "Tier " + std::to_string(position);
  if (!tier.is_object()) return domain::invalid(name + " must be an object.");
  const bool days = http::present(tier, "days_before");
  const bool hours = http::present(tier, "hours_before");
  // Comparing the two flags catches both missing and both present in one test.
  if (days == hours) return domain::invalid(name + " must give exactly one of 'days_before' or 'hours_before'.");
  storage::RefundTier out;
  out.unit = days ? storage::RefundTier::Unit::Days : storage::RefundTier::Unit::Hours;
  const auto key = days ? "days_before" : "hours_before";
  auto before =
      http::whole_number(tier, key, 0, days ? kMaxDaysBefore : kMaxHoursBefore, name + "'s '" + std::string(key) + "'");
  if (!before) return before.refusal();
  out.before = *before;
  auto refund = http::hundredths(tier, "refund_pct", 0, kHundredPercent, name + "'s 'refund_pct'");
  if (!refund) return refund.refusal();
  out.refund_pct = *refund;
  return out;
}

}  // namespace

Checked<storage::RatePlan> read_new_plan(const Json& body) {
  storage::RatePlan plan;
  auto type = http::required_text(body, "roomTypeId", 100);
  if (!type) return type.refusal();
  plan.room_type_id = *type;
  auto name = http::required_text(body, "name", 200);
  if (!name) return name.refusal();
  plan.name = *name;
  auto price = http::hundredths(body, "priceOverride", 0, kMaxPrice);
  if (!price) return price.refusal();
  plan.price_override = *price;
  auto policy = http::optional_text(body, "cancellationPolicyId", 100);
  if (!policy) return policy.refusal();
  // Stored as read; create_plan later checks that any id names a policy of the same property.
  plan.cancellation_policy_id = *policy;
  auto from = http::calendar_date(body, "validFrom");
  if (!from) return from.refusal();
  plan.valid_from = *from;
  auto to = http::calendar_date(body, "validTo");
  if (!to) return to.refusal();
  plan.valid_to = *to;
  // Both are YYYY-MM-DD, so text order is date order.
  if (plan.valid_to < plan.valid_from) {
    return domain::invalid("The field 'validTo' must not be before 'validFrom'.");
  }
  return plan;
}

Checked<storage::CancellationPolicy> read_new_policy(const Json& body) {
  storage::CancellationPolicy policy;
  auto name = http::required_text(body, "name", 200);
  if (!name) return name.refusal();
  policy.name = *name;
  auto deposit = http::hundredths(body, "depositPct", 0, kHundredPercent);
  if (!deposit) return deposit.refusal();
  policy.deposit_pct = *deposit;
  // When isDefault is absent it keeps the struct's default, and create_policy may still force it
  // on for a property's first policy.
  if (http::present(body, "isDefault")) {
    auto is_default = http::boolean(body, "isDefault");
    if (!is_default) return is_default.refusal();
    policy.is_default = *is_default;
  }
  if (http::present(body, "tiers")) {
    const auto& tiers = body.at("tiers");
    if (!tiers.is_array()) return domain::invalid("The field 'tiers' must be a list.");
    // The size is checked before any tier is read, so an overlong list is refused without looking
    // at its entries.
    if (tiers.size() > kMaxTiers) {
      return domain::invalid("The field 'tiers' may hold at most " + std::to_string(kMaxTiers) + " tiers.");
    }
    for (size_t i = 0; i < tiers.size(); ++i) {
      auto tier = read_tier(tiers[i], i + 1);
      if (!tier) return tier.refusal();
      policy.tiers.push_back(*tier);
    }
  }
  return policy;
}

}  // namespace brimhale::pricing
