/*
 * Records staff applications with a lowercased e-mail, so a duplicate is found whatever its case,
 * and lists the pending ones.
 */
#include "applicants/domain.hpp"

#include <algorithm>
#include <cctype>

#include "common/crypto.hpp"

namespace brimhale::applicants {

void apply(storage::Session& s, const Application& a, storage::UnixTime now) {
  std::string email = a.email;
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s.users().find_by_email(email) || s.applicants().email_pending(email)) return;
  // Each application gets a fresh random UUID and the current time.
  s.applicants().create({common::random_uuid(), a.first_name, a.last_name, email, a.phone, now});
}

std::vector<storage::Applicant> pending(storage::Session& s) {
  return s.applicants().list();
}

}  // namespace brimhale::applicants
