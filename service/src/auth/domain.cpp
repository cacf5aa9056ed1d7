/*
 * Decides a sign-in from an already found account; with no account or no stored hash it verifies
 * against a dummy hash, so each path costs exactly one verification.
 */
#include "auth/domain.hpp"

namespace brimhale::auth {

domain::Outcome<storage::User> check_sign_in(const std::optional<storage::User>& user, const PasswordHasher& passwords,
                                             const std::string& password) {
  const bool verified = user && user->password_hash && passwords.verify(*user->password_hash, password);
  if (!user || !user->password_hash) passwords.verify_nothing(password);
  if (!verified) return domain::unauthorized("Incorrect e-mail or password.");
  // Checked only after the password verifies, so a wrong guess never learns the account is
  // deactivated.
  if (!user->active) return domain::forbidden("This account has been deactivated.");
  return *user;
}

}  // namespace brimhale::auth
