/*
 * Wraps libsodium's Argon2id string hashing at one of two costs fixed at construction. A dummy
 * hash made then lets verify_nothing spend a real verification when no account hash exists. Also
 * checks new-password length and draws readable random passwords.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <stdexcept>

namespace brimhale::auth {

PasswordHasher::PasswordHasher(Cost cost)
    : ops_(cost == Cost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN),
      mem_(cost == Cost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN) {
  // A failure here stops construction rather than leaving verify_nothing without a hash.
  auto dummy = hash("no account has this password");
  if (!dummy) throw std::runtime_error("password hashing failed");
  dummy_hash_ = *dummy;
}

std::optional<std::string> PasswordHasher::hash(const std::string& password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops_, mem_, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool PasswordHasher::verify(const std::string& hash, const std::string& password) const {
  // The stored string carries its own algorithm and cost, so hashes made at either Cost still
  // verify.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verify_nothing(const std::string& password) const {
  (void)verify(dummy_hash_, password);
}

std::optional<std::string> password_policy_error(const std::string& password) {
  constexpr size_t kMin = 10;
  constexpr size_t kMax = 256;
  // size() counts bytes, so a password in multibyte characters reaches the limits with fewer
  // characters.
  if (password.size() < kMin) return "Password must be at least 10 characters long.";
  if (password.size() > kMax) return "Password must be at most 256 characters long.";
  return std::nullopt;
}

std::string generate_password() {
  // No 0/O or 1/l/I, so it can be read off a terminal.
  static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // randombytes_uniform draws without modulo bias; the minus one keeps the terminating NUL out of
  // range.
  for (int i = 0; i < 20; ++i) out += kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)];
  return out;
}

}  // namespace brimhale::auth
