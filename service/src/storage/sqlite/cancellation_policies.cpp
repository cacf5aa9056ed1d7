/*
 * Reads and writes cancellation policies and their refund tiers through a shared Connection,
 * building each query from a column prefix plus a WHERE suffix and binding every value by
 * position. Listing and finding each run two queries: one for the policy rows, whose tier vectors
 * start empty, and one for the tiers, which are attached to their policy in stored position order.
 * Creation writes the policy row first and then one tier row per entry. Defaults are handled in
 * two steps: running clear_default and then mark_default leaves at most one default per property.
 */
#include "storage/sqlite/cancellation_policies.hpp"

namespace brimhale::storage {
namespace sql {
// Its trailing space lets the WHERE suffixes below be appended directly, and its column order must
// match policy_row.
constexpr auto kPolicyColumns = "SELECT id, property_id, name, deposit_pct, is_default FROM cancellation_policies ";
constexpr auto kListPolicies = "WHERE property_id = ?1 ORDER BY rowid";
constexpr auto kFindPolicy = "WHERE property_id = ?1 AND id = ?2";
// Both tier suffixes rely on the alias t. The column order must match tier_row, which skips column
// 0 (policy_id) because the caller has already matched it.
constexpr auto kTierColumns = "SELECT t.policy_id, t.unit, t.before, t.refund_pct FROM refund_tiers t ";
// Ordered by policy first so each policy's tiers arrive together, and within a policy by position.
constexpr auto kTiersOfProperty =
    "JOIN cancellation_policies p ON p.id = t.policy_id WHERE p.property_id = ?1 ORDER BY t.policy_id, t.position";
constexpr auto kTiersOfPolicy = "WHERE t.policy_id = ?1 ORDER BY t.position";
constexpr auto kAnyPolicy = "SELECT 1 FROM cancellation_policies WHERE property_id = ?1 LIMIT 1";
constexpr auto kInsertPolicy =
    "INSERT INTO cancellation_policies (id, property_id, name, deposit_pct, is_default) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr auto kInsertTier =
    "INSERT INTO refund_tiers (policy_id, position, unit, before, refund_pct) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr auto kClearDefault =
    "UPDATE cancellation_policies SET is_default = 0 WHERE property_id = ?1 AND is_default = 1";
constexpr auto kMarkDefault = "UPDATE cancellation_policies SET is_default = 1 WHERE property_id = ?1 AND id = ?2";
constexpr auto kDeletePolicy = "DELETE FROM cancellation_policies WHERE property_id = ?1 AND id = ?2";
}  // namespace sql

namespace {

// Maps one kPolicyColumns row; any nonzero is_default counts as true, and tiers stay empty for the
// caller to fill.
CancellationPolicy policy_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4) != 0, {}};
}

RefundTier tier_row(const Statement& st) {
  // Any unit text other than exactly "hours" reads back as Days, including NULL, because text
  // returns an empty string for NULL.
  return {st.text(1) == "hours" ? RefundTier::Unit::Hours : RefundTier::Unit::Days, st.integer(2), st.integer(3)};
}

}  // namespace

std::vector<CancellationPolicy> SqliteCancellationPolicies::list(const std::string& property_id) {
  // The concatenated text is the key in the connection's statement cache, so each
  // prefix-and-suffix pair is parsed only once per connection.
  auto st = db_.prepare(std::string(sql::kPolicyColumns) + sql::kListPolicies);
  st.bind(1, property_id);
  std::vector<CancellationPolicy> out;
  while (st.step()) out.push_back(policy_row(st));

  auto tiers = db_.prepare(std::string(sql::kTierColumns) + sql::kTiersOfProperty);
  tiers.bind(1, property_id);
  // Each tier row is compared against every loaded policy, so the work grows with the number of
  // policies times the number of tiers.
  while (tiers.step()) {
    const auto policy_id = tiers.text(0);
    for (auto& p : out) {
      if (p.id == policy_id) p.tiers.push_back(tier_row(tiers));
    }
  }
  return out;
}

std::optional<CancellationPolicy> SqliteCancellationPolicies::find(const std::string& property_id,
                                                                   const std::string& id) {
  auto st = db_.prepare(std::string(sql::kPolicyColumns) + sql::kFindPolicy);
  st.bind(1, property_id).bind(2, id);
  // When no policy row exists, no tier query is run.
  if (!st.step()) return std::nullopt;
  auto policy = policy_row(st);
  auto tiers = db_.prepare(std::string(sql::kTierColumns) + sql::kTiersOfPolicy);
  // Tiers are looked up by policy id alone; the property was already checked by the policy query.
  tiers.bind(1, id);
  while (tiers.step()) policy.tiers.push_back(tier_row(tiers));
  return policy;
}

bool SqliteCancellationPolicies::any(const std::string& property_id) {
  auto st = db_.prepare(sql::kAnyPolicy);
  st.bind(1, property_id);
  // True as soon as one row exists; LIMIT 1 stops the scan there.
  return st.step();
}

void SqliteCancellationPolicies::create(const CancellationPolicy& p) {
  auto st = db_.prepare(sql::kInsertPolicy);
  st.bind(1, p.id).bind(2, p.property_id).bind(3, p.name).bind(4, p.deposit_pct);
  st.bind(5, std::int64_t{p.is_default ? 1 : 0});
  st.run();
  for (size_t i = 0; i < p.tiers.size(); ++i) {
    const auto& t = p.tiers[i];
    // Prepared inside the loop on purpose. When tier goes out of scope at the end of each pass,
    // its handle returns to the cache slot, so every later pass reuses the first pass's prepared
    // statement.
    auto tier = db_.prepare(sql::kInsertTier);
    // The position is the vector index, so for example the third tier is stored as 2, and ORDER BY
    // t.position in the reads restores the same order.
    tier.bind(1, p.id).bind(2, static_cast<std::int64_t>(i));
    // Written as the same two words that tier_row reads back.
    tier.bind(3, t.unit == RefundTier::Unit::Hours ? "hours" : "days").bind(4, t.before).bind(5, t.refund_pct);
    tier.run();
  }
}

void SqliteCancellationPolicies::clear_default(const std::string& property_id) {
  auto st = db_.prepare(sql::kClearDefault);
  st.bind(1, property_id);
  st.run();
}

bool SqliteCancellationPolicies::mark_default(const std::string& property_id, const std::string& id) {
  // change returns the number of affected rows, so false means no policy with that id exists
  // within that property.
  return db_.change(sql::kMarkDefault, property_id, id) > 0;
}

bool SqliteCancellationPolicies::remove(const std::string& property_id, const std::string& id) {
  // False when no row matches property and id together.
  return db_.change(sql::kDeletePolicy, property_id, id) > 0;
}

}  // namespace brimhale::storage
