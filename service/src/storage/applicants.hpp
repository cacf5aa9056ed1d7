/*
 * Declares the stored record of a pending staff application and the repository over such records.
 * Staff code finds an application by id when inviting it, and removes it once it is invited or
 * discarded.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

struct Applicant {
  std::string id;
  std::string first_name;
  std::string last_name;
  std::string email;  // stored lower-case
  std::optional<std::string> phone;
  UnixTime created_at = 0;
};

class ApplicantRepository {
 public:
  virtual ~ApplicantRepository() = default;
  // Oldest first.
  virtual std::vector<Applicant> list() = 0;
  virtual bool email_pending(const std::string& email) = 0;
  virtual void create(const Applicant& applicant) = 0;
  virtual std::optional<Applicant> find(const std::string& id) = 0;
  // False when there was no such applicant.
  virtual bool remove(const std::string& id) = 0;
};

}  // namespace brimhale::storage
