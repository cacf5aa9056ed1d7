/*
 * Declares the SQLite report repository over a borrowed Connection: inner_totals gives per room
 * type sums for stays lying wholly inside the range, and edge_stays gives the individual stays
 * crossing either bound.
 */
#pragma once

#include "storage/reports.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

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

}  // namespace brimhale::storage
