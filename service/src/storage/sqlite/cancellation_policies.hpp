/*
 * Declares the final SQLite-backed CancellationPolicyRepository. It works through a borrowed
 * Connection that must outlive it and that other repositories may also use.
 */
#pragma once

#include "storage/cancellation_policies.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteCancellationPolicies final : public CancellationPolicyRepository {
 public:
  explicit SqliteCancellationPolicies(Connection& db) : db_(db) {}
  std::vector<CancellationPolicy> list(const std::string& property_id) override;
  std::optional<CancellationPolicy> find(const std::string& property_id, const std::string& id) override;
  bool any(const std::string& property_id) override;
  void create(const CancellationPolicy& policy) override;
  void clear_default(const std::string& property_id) override;
  bool mark_default(const std::string& property_id, const std::string& id) override;
  bool remove(const std::string& property_id, const std::string& id) override;

 private:
  // Borrowed, not owned; as a reference member it also removes copy assignment from the class.
  Connection& db_;
};

}  // namespace brimhale::storage
