#pragma once

#include <optional>
#include <string>

#include "auth/password.hpp"
#include "storage/storage.hpp"

namespace brimhale::auth {

// E-mails are compared trimmed and lower-case.
std::string normalise_email(std::string email);

struct NewUser {
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string role;
  std::optional<std::string> property_id;
};

// An active account with a password; throws storage::Error{Conflict} when the
// e-mail is taken.
storage::User create_active_user(storage::Storage& storage, const PasswordHasher& hasher, const NewUser& user,
                                 const std::string& password);

// Creates the first superadmin when there is none. Returns the password when
// it had to be generated (to be shown once), else nullopt.
std::optional<std::string> ensure_superadmin(storage::Storage& storage, const PasswordHasher& hasher,
                                             const std::string& email, const std::string& configured_password);

}  // namespace brimhale::auth
