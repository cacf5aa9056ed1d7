#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimhale::auth {

// What an access token says about its bearer.
struct Claims {
  std::string user_id;  // `sub`
  std::string role;
  std::optional<std::string> property_id;
  std::int64_t issued_at = 0;
  std::int64_t expires_at = 0;
  // `fam`: the refresh-token family the token was issued with.
  std::optional<std::string> family_id{};
};

// HS256 JSON Web Tokens, signed with HMAC-SHA-256 over a secret of any length.
class JwtSigner {
 public:
  explicit JwtSigner(std::string secret);

  std::string sign(const Claims& claims) const;
  // nullopt for a malformed token, another algorithm, a bad signature or an
  // expiry at or before `now`.
  std::optional<Claims> verify(const std::string& token, std::int64_t now) const;
  // A value only the holder of the secret can work out from `data`, kept
  // apart from token signatures (and from other uses) by `label`.
  std::string derive(std::string_view label, std::string_view data) const;

 private:
  std::string mac(const std::string& signing_input) const;
  std::string secret_;
};

}  // namespace brimhale::auth
