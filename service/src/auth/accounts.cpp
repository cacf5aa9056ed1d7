/*
 * Creates user accounts with a normalised e-mail and a hashed password, and makes sure a
 * superadmin exists at startup, generating a password when none is configured.
 */
#include "auth/accounts.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/crypto.hpp"

namespace brimhale::auth {

std::string normalise_email(std::string email) {
  const auto first = email.find_first_not_of(" \t");
  const auto last = email.find_last_not_of(" \t");
  email = first == std::string::npos ? "" : email.substr(first, last - first + 1);
  std::transform(email.begin(), email.end(), email.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return email;
}

storage::User create_active_user(storage::Storage& storage, const PasswordHasher& hasher, const NewUser& n,
                                 const std::string& password) {
  auto hash = hasher.hash(password);
  // A failed hash throws, so no account is ever stored without one.
  if (!hash) throw std::runtime_error("password hashing failed");
  storage::User user{
      common::random_uuid(), normalise_email(n.email), n.first_name, n.last_name, n.role, n.property_id, *hash, true};
  storage.change([&](storage::Session& s) { s.users().create(user); });
  return user;
}

std::optional<std::string> ensure_superadmin(storage::Storage& storage, const PasswordHasher& hasher,
                                             const std::string& email, const std::string& configured_password) {
  // Any existing superadmin, whatever its e-mail, skips creation, so the configured e-mail and
  // password matter only on the first start.
  if (storage.query([](storage::Session& s) { return s.users().any_with_role("superadmin"); })) return std::nullopt;
  const bool generated = configured_password.empty();
  const auto password = generated ? generate_password() : configured_password;
  create_active_user(storage, hasher, {email, "Super", "Admin", "superadmin", std::nullopt}, password);
  // Only a generated password is returned, for the caller to show once; a configured one returns
  // nullopt.
  return generated ? std::optional(password) : std::nullopt;
}

}  // namespace brimhale::auth
