/*
 * SQLite implementations of the property settings, report and kept-value repositories; each only
 * borrows the Connection given at construction, so that connection must outlive it and is shared
 * with any other repository built on it.
 */
#pragma once

#include "storage/admin.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqlitePropertySettings final : public PropertySettingsRepository {
 public:
  explicit SqlitePropertySettings(Connection& db) : db_(db) {}
  std::optional<PropertySettings> find(const std::string& property_id) override;
  void update(const PropertySettings& settings) override;

 private:
  // Held by reference, so this object cannot be reassigned and never closes the connection.
  Connection& db_;
};

class SqliteReports final : public ReportRepository {
 public:
  explicit SqliteReports(Connection& db) : db_(db) {}
  std::vector<ReportTotal> inner_totals(const std::string& property_id, const std::vector<std::string>& statuses,
                                        const std::string& from, const std::string& until) override;
  std::vector<ReportStay> edge_stays(const std::string& property_id, const std::vector<std::string>& statuses,
                                     const std::string& from, const std::string& until) override;

 private:
  Connection& db_;
};

// Keys and values are plain strings; find gives nothing for a key never put.
class SqliteKeptValues final : public KeptValueRepository {
 public:
  explicit SqliteKeptValues(Connection& db) : db_(db) {}
  std::optional<std::string> find(const std::string& key) override;
  void put(const std::string& key, const std::string& value) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
