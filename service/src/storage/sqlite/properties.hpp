/*
 * Declares the read-only SQLite property repository over a borrowed connection that must outlive
 * it.
 */
#pragma once

#include "storage/properties.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteProperties final : public PropertyRepository {
 public:
  explicit SqliteProperties(Connection& db) : db_(db) {}
  std::optional<Property> find(const std::string& id) override;
  std::vector<Property> list() override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
