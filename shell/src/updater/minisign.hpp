#pragma once
// Minisign public keys and signatures, and their check with Ed25519. A
// signature is either prehashed ("ED": over the BLAKE2b-512 of the file) or
// legacy ("Ed": over the file itself); both carry a global signature over
// the signature and its trusted comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "core/result.hpp"

namespace brimhale::updater {

inline constexpr std::string_view kVerificationFailed = "The signature verification failed";
inline constexpr std::string_view kDifferentKey =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
inline constexpr std::string_view kUnexpectedAlgorithm = "Unexpected signature algorithm";
inline constexpr std::string_view kUnsupportedAlgorithm =
    "This signature algorithm is not supported by this implementation";

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct Signature {
  bool prehashed = false;
  KeyId key_id{};
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  std::string trusted_comment;  // without its "trusted comment: " prefix
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

// The text of a public-key file: a comment line, then the key line.
Result<PublicKey> parse_public_key(std::string_view text);

// The form the configuration carries: base64 of the public-key file's text.
Result<PublicKey> read_configured_public_key(std::string_view base64);

// The four lines of a signature file.
Result<Signature> parse_signature(std::string_view text);

// The form a release manifest carries: base64 of the signature file's text.
Result<Signature> read_release_signature(std::string_view base64);

// BLAKE2b-512 over bytes that arrive in pieces, for prehashed signatures.
class Prehash {
 public:
  Prehash();
  void update(std::span<const std::uint8_t> piece);
  std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> finish();

 private:
  crypto_generichash_blake2b_state state_;
};

// Checks the file against the signature: key ids, then the file's signature
// (over the prehash when given, else over the file), then the global one.
// A prehashed signature needs the prehash of exactly these bytes.
Status verify_signature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file,
                        const std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX>* prehash = nullptr);

}  // namespace brimhale::updater
