/*
 * Declares the SQLite kept-value repository over a borrowed Connection that must outlive it.
 */
#pragma once

#include "storage/kept_values.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteKeptValues final : public KeptValueRepository {
 public:
  explicit SqliteKeptValues(Connection& db) : db_(db) {}
  std::optional<std::string> find(const std::string& key) override;
  void put(const std::string& key, const std::string& value) override;

 private:
  // Held by reference, not owned.
  Connection& db_;
};

}  // namespace brimhale::storage
