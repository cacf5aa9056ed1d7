/*
 * Wraps libsodium for the service's random tokens and UUIDs, base64url text, SHA-256 hex digests
 * and secret comparison. As the header requires, init_crypto runs before the others.
 */
#include "common/crypto.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace brimhale::common {

void init_crypto() {
  // sodium_init returns 1 when libsodium is already initialised, so only a negative result counts
  // as a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string base64url_encode(std::string_view bytes) {
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  // Decoded bytes never outnumber the text's characters, so this buffer is large enough, and it is
  // cut to the real length below.
  std::string out(text.size(), '\0');
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string random_token(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // With the default 32 bytes, the result is 43 characters.
  return base64url_encode(raw);
}

std::string random_uuid() {
  std::array<unsigned char, 16> b{};
  randombytes_buf(b.data(), b.size());
  // These two lines set the version nibble to 4 and the top variant bits to 10, which is what
  // marks the value as a version-4 UUID.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // Room for 32 hex digits plus the NUL that sodium_bin2hex writes.
  std::array<char, 33> hex{};
  sodium_bin2hex(hex.data(), hex.size(), b.data(), b.size());
  const std::string h(hex.data(), 32);
  // Split 8-4-4-4-12, the usual UUID grouping.
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string sha256_hex(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

bool equal_secrets(std::string_view given, std::string_view expected) {
  // Digests have one length whatever the inputs, so the comparison never
  // stops early on a length mismatch.
  std::array<unsigned char, crypto_hash_sha256_BYTES> a{};
  std::array<unsigned char, crypto_hash_sha256_BYTES> b{};
  crypto_hash_sha256(a.data(), reinterpret_cast<const unsigned char*>(given.data()), given.size());
  crypto_hash_sha256(b.data(), reinterpret_cast<const unsigned char*>(expected.data()), expected.size());
  // sodium_memcmp takes the same time however many leading bytes match.
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace brimhale::common
