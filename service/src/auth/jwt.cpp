/*
 * Signs and checks HS256 tokens with libsodium's HMAC-SHA-256 under one secret. sign
 * base64url-encodes a fixed header and the JSON payload and appends the MAC of "header.payload".
 * verify splits on the two dots, checks that MAC in constant time before parsing anything, then
 * reads the claims and rejects expired tokens. derive reuses the same MAC over a labelled input.
 */
#include "auth/jwt.hpp"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "common/crypto.hpp"

namespace brimhale::auth {

JwtSigner::JwtSigner(std::string secret) : secret_(std::move(secret)) {}

// The incremental HMAC calls take a key of any length, unlike the one-shot call's fixed-size key;
// the result is the raw 32-byte tag, not text.
std::string JwtSigner::mac(const std::string& signing_input) const {
  crypto_auth_hmacsha256_state state;
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret_.data()), secret_.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signing_input.data()),
                                signing_input.size());
  crypto_auth_hmacsha256_final(&state, out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string JwtSigner::derive(std::string_view label, std::string_view data) const {
  // A signing input always starts with the encoded header, never with a
  // label followed by a line break.
  return common::base64url_encode(mac(std::string(label) + "\n" + std::string(data)));
}

std::string JwtSigner::sign(const Claims& c) const {
  // Optional claims are left out when unset rather than written as null.
  nlohmann::json payload{{"sub", c.user_id}, {"role", c.role}, {"iat", c.issued_at}, {"exp", c.expires_at}};
  if (c.property_id) payload["propertyId"] = *c.property_id;
  if (c.family_id) payload["fam"] = *c.family_id;
  const std::string input =
      common::base64url_encode(R"({"alg":"HS256","typ":"JWT"})") + "." + common::base64url_encode(payload.dump());
  return input + "." + common::base64url_encode(mac(input));
}

std::optional<Claims> JwtSigner::verify(const std::string& token, std::int64_t now) const {
  const auto first = token.find('.');
  // When there is no first dot, second stays npos, so the next test rejects both zero dots and one
  // dot; a third dot is rejected as well.
  const auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return std::nullopt;

  const std::string input = token.substr(0, second);
  // The signature is checked before the header or payload is decoded, so unauthenticated JSON is
  // never parsed; the size test comes first because sodium_memcmp compares a fixed length.
  const auto signature = common::base64url_decode(std::string_view(token).substr(second + 1));
  const std::string expected = mac(input);
  if (!signature || signature->size() != expected.size() ||
      sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return std::nullopt;
  }

  const auto header_text = common::base64url_decode(std::string_view(token).substr(0, first));
  const auto payload_text = common::base64url_decode(std::string_view(token).substr(first + 1, second - first - 1));
  if (!header_text || !payload_text) return std::nullopt;
  // With exceptions off, bad JSON yields a discarded value, which then fails the is_object checks.
  const auto header = nlohmann::json::parse(*header_text, nullptr, false);
  const auto payload = nlohmann::json::parse(*payload_text, nullptr, false);
  // The algorithm is ours to fix, never the token's to choose.
  if (!header.is_object() || header.value("alg", "") != "HS256" || !payload.is_object()) return std::nullopt;

  const auto sub = payload.find("sub");
  const auto role = payload.find("role");
  const auto exp = payload.find("exp");
  if (sub == payload.end() || !sub->is_string() || role == payload.end() || !role->is_string() ||
      exp == payload.end() || !exp->is_number_integer()) {
    return std::nullopt;
  }
  Claims c;
  c.user_id = sub->get<std::string>();
  c.role = role->get<std::string>();
  c.expires_at = exp->get<std::int64_t>();
  c.issued_at = payload.value("iat", std::int64_t{0});
  if (auto p = payload.find("propertyId"); p != payload.end() && p->is_string()) c.property_id = p->get<std::string>();
  if (auto f = payload.find("fam"); f != payload.end() && f->is_string()) c.family_id = f->get<std::string>();
  // Expiry is checked last; a token whose exp equals now is already expired.
  if (c.expires_at <= now) return std::nullopt;
  return c;
}

}  // namespace brimhale::auth
