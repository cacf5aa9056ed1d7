#pragma once

#include <optional>
#include <string>

namespace brimhale::auth {

// Argon2id password hashing; the cost is fixed at construction.
class PasswordHasher {
 public:
  enum class Cost { Interactive, Minimal };
  explicit PasswordHasher(Cost cost = Cost::Interactive);

  // nullopt only when the machine runs out of memory.
  std::optional<std::string> hash(const std::string& password) const;
  bool verify(const std::string& hash, const std::string& password) const;
  // Spends the time of one verification, so an unknown e-mail answers as
  // slowly as a wrong password.
  void verify_nothing(const std::string& password) const;

 private:
  unsigned long long ops_;
  size_t mem_;
  std::string dummy_hash_;
};

// Our minimum policy for new passwords; the refusal text, or nullopt.
std::optional<std::string> password_policy_error(const std::string& password);

// A readable random password for the first superadmin.
std::string generate_password();

}  // namespace brimhale::auth
