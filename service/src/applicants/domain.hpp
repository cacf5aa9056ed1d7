#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/storage.hpp"

namespace brimhale::applicants {

struct Application {
  std::string first_name;
  std::string last_name;
  std::string email;
  std::optional<std::string> phone;
};

// Someone asking for a staff account joins the pending list, once per
// e-mail. An e-mail that already has an account or a pending application is
// taken in silence, so the public call tells no one which e-mails are known.
void apply(storage::Session& s, const Application& application, storage::UnixTime now);

std::vector<storage::Applicant> pending(storage::Session& s);

}  // namespace brimhale::applicants
