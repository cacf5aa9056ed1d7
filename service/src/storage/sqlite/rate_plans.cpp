/*
 * Stores a property's rate plans in SQLite, with every statement scoped by property id. Reads
 * share kPlanColumns and plan_row, so their column orders must match. A plan's cancellation policy
 * is optional: forget_policy clears it on every plan of the property that names that policy, so
 * the policy can be removed without leaving plans pointing at it.
 */
#include "storage/sqlite/rate_plans.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kPlanColumns =
    "SELECT id, property_id, room_type_id, name, price_override, cancellation_policy_id, valid_from, valid_to,"
    " is_active FROM rate_plans ";
// A null room type lists every plan of the property; otherwise only that room type's plans are
// listed, in insertion order.
constexpr auto kListPlans = "WHERE property_id = ?1 AND (?2 IS NULL OR room_type_id = ?2) ORDER BY rowid";
constexpr auto kFindPlan = "WHERE property_id = ?1 AND id = ?2";
constexpr auto kInsertPlan =
    "INSERT INTO rate_plans (id, property_id, room_type_id, name, price_override, cancellation_policy_id,"
    " valid_from, valid_to, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr auto kSetActive = "UPDATE rate_plans SET is_active = ?3 WHERE property_id = ?1 AND id = ?2";
constexpr auto kDeletePlan = "DELETE FROM rate_plans WHERE property_id = ?1 AND id = ?2";
constexpr auto kForgetPolicy =
    "UPDATE rate_plans SET cancellation_policy_id = NULL WHERE property_id = ?1 AND cancellation_policy_id = ?2";
}  // namespace sql

namespace {
RatePlan plan_row(const Statement& st) {
  // The cancellation policy is the only nullable column read; the validity dates are read as plain
  // text.
  return {st.text(0),          st.text(1), st.text(2), st.text(3),        st.integer(4),
          st.optional_text(5), st.text(6), st.text(7), st.integer(8) != 0};
}
}  // namespace

std::vector<RatePlan> SqliteRatePlans::list(const std::string& property_id,
                                            const std::optional<std::string>& room_type_id) {
  auto st = db_.prepare(std::string(sql::kPlanColumns) + sql::kListPlans);
  st.bind(1, property_id).bind(2, room_type_id);
  std::vector<RatePlan> out;
  while (st.step()) out.push_back(plan_row(st));
  return out;
}

std::optional<RatePlan> SqliteRatePlans::find(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kPlanColumns) + sql::kFindPlan);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return plan_row(st);
}

void SqliteRatePlans::create(const RatePlan& p) {
  auto st = db_.prepare(sql::kInsertPlan);
  st.bind(1, p.id).bind(2, p.property_id).bind(3, p.room_type_id).bind(4, p.name).bind(5, p.price_override);
  st.bind(6, p.cancellation_policy_id).bind(7, p.valid_from).bind(8, p.valid_to);
  st.bind(9, std::int64_t{p.is_active ? 1 : 0});
  st.run();
}

// True when a row matched, even if it already had that state, because SQLite counts matched rows.
bool SqliteRatePlans::set_active(const std::string& property_id, const std::string& id, bool active) {
  return db_.change(sql::kSetActive, property_id, id, std::int64_t{active ? 1 : 0}) > 0;
}

bool SqliteRatePlans::remove(const std::string& property_id, const std::string& id) {
  return db_.change(sql::kDeletePlan, property_id, id) > 0;
}

// Clears the policy on zero, one or many plans and reports no count.
void SqliteRatePlans::forget_policy(const std::string& property_id, const std::string& policy_id) {
  auto st = db_.prepare(sql::kForgetPolicy);
  st.bind(1, property_id).bind(2, policy_id);
  st.run();
}

}  // namespace brimhale::storage
