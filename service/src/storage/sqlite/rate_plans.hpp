/*
 * Declares the SQLite-backed rate plan repository, which holds a reference to a shared Connection
 * and implements each RatePlanRepository call against it; the connection must outlive the object.
 */
#pragma once

#include "storage/rate_plans.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteRatePlans final : public RatePlanRepository {
 public:
  explicit SqliteRatePlans(Connection& db) : db_(db) {}
  std::vector<RatePlan> list(const std::string& property_id, const std::optional<std::string>& room_type_id) override;
  std::optional<RatePlan> find(const std::string& property_id, const std::string& id) override;
  void create(const RatePlan& plan) override;
  bool set_active(const std::string& property_id, const std::string& id, bool active) override;
  bool remove(const std::string& property_id, const std::string& id) override;
  void forget_policy(const std::string& property_id, const std::string& policy_id) override;

 private:
  // Borrowed, not owned; every statement this class prepares runs on it.
  Connection& db_;
};

}  // namespace brimhale::storage
