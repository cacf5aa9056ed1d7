/*
 * SQLite applicant repository that borrows a Connection for its lifetime and turns each interface
 * call into one prepared statement on it.
 */
#pragma once

#include "storage/applicants.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteApplicants final : public ApplicantRepository {
 public:
  explicit SqliteApplicants(Connection& db) : db_(db) {}
  std::vector<Applicant> list() override;
  bool email_pending(const std::string& email) override;
  void create(const Applicant& applicant) override;
  std::optional<Applicant> find(const std::string& id) override;
  bool remove(const std::string& id) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
