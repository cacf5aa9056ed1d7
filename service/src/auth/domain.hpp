#pragma once

#include <optional>
#include <string>

#include "auth/password.hpp"
#include "domain/refusal.hpp"
#include "storage/records.hpp"

namespace brimhale::auth {

// Whether `password` signs in the account found for an e-mail (nullopt when
// none was). An unknown e-mail costs as much time as a wrong password and
// gets the same Unauthorized refusal; a deactivated account is Forbidden.
// Runs outside any unit of work: the hashing is slow.
domain::Outcome<storage::User> check_sign_in(const std::optional<storage::User>& user, const PasswordHasher& passwords,
                                             const std::string& password);

}  // namespace brimhale::auth
