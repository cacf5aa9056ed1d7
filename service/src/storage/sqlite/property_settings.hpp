/*
 * Declares the SQLite settings repository, which offers only find and update over a borrowed
 * connection that must outlive it.
 */
#pragma once

#include "storage/property_settings.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqlitePropertySettings final : public PropertySettingsRepository {
 public:
  explicit SqlitePropertySettings(Connection& db) : db_(db) {}
  std::optional<PropertySettings> find(const std::string& property_id) override;
  void update(const PropertySettings& settings) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
