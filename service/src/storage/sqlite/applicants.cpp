/*
 * SQLite bodies for the applicant repository: reads map each row through applicant_row, writes
 * bind values by number, and remove and email_pending report only whether a row was touched or
 * found.
 */
#include "storage/sqlite/applicants.hpp"

namespace brimhale::storage {
namespace sql {
// Applicants with equal created_at fall back to rowid, so their order stays stable between calls.
constexpr auto kApplicants =
    "SELECT id, first_name, last_name, email, phone, created_at FROM applicants ORDER BY created_at, rowid";
constexpr auto kApplicantEmail = "SELECT 1 FROM applicants WHERE email = ?1";
constexpr auto kInsertApplicant =
    "INSERT INTO applicants (id, first_name, last_name, email, phone, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr auto kFindApplicant =
    "SELECT id, first_name, last_name, email, phone, created_at FROM applicants WHERE id = ?1";
constexpr auto kRemoveApplicant = "DELETE FROM applicants WHERE id = ?1";
}  // namespace sql

namespace {
// Both SELECTs list the same six columns in Applicant's field order; phone is the only nullable
// one.
Applicant applicant_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.optional_text(4), st.integer(5)};
}
}  // namespace

std::vector<Applicant> SqliteApplicants::list() {
  auto st = db_.prepare(sql::kApplicants);
  std::vector<Applicant> out;
  while (st.step()) out.push_back(applicant_row(st));
  return out;
}

std::optional<Applicant> SqliteApplicants::find(const std::string& id) {
  auto st = db_.prepare(sql::kFindApplicant);
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return applicant_row(st);
}

bool SqliteApplicants::remove(const std::string& id) {
  // True only when a row was deleted; an unknown id gives false.
  return db_.change(sql::kRemoveApplicant, id) > 0;
}

bool SqliteApplicants::email_pending(const std::string& email) {
  return db_.exists(sql::kApplicantEmail, email);
}

void SqliteApplicants::create(const Applicant& a) {
  auto st = db_.prepare(sql::kInsertApplicant);
  st.bind(1, a.id).bind(2, a.first_name).bind(3, a.last_name).bind(4, a.email).bind(5, a.phone).bind(6, a.created_at);
  st.run();
}

}  // namespace brimhale::storage
