/*
 * Reads minisign public keys and signatures from their text form, or from base64 of that text as
 * configuration and release manifests carry it, and checks a file against them with libsodium's
 * Ed25519. Parsing splits the text into lines, checks the comment prefixes and decodes the base64
 * lines into fixed-size byte arrays. verify_signature then compares key ids, checks the file
 * signature over either the file or its BLAKE2b-512 digest, and finally checks the global
 * signature over the signature bytes and trusted comment. Prehash lets a caller build that digest
 * over bytes that arrive in pieces and pass it in, so the file need not be hashed a second time.
 */
#include "updater/minisign.hpp"

#include <algorithm>
#include <cstring>

#include "updater/base64.hpp"

namespace brimhale::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The trusted prefix includes its trailing space, so the stored comment starts at its first real
// character; the untrusted prefix is matched without one.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Splits at line feeds (a carriage return before one is dropped); a final
// line feed does not start another line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The "The signature … could not be decoded" sentence for base64 that is not text.
Failure not_text(std::string_view base64) {
  return Failure{"The signature " + std::string(base64) +
                 " could not be decoded, please check if it is a valid base64 string. The signature must be the "
                 "contents of the `.sig` file generated for the release."};
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  const auto lines = lines_of(text);
  // There must be exactly two lines: "comment\nkey\n" gives two, but an extra blank line at the
  // end gives three and is rejected.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return Failure{std::string(kInvalidEncoding)};
  auto bytes = decode_base64(lines[1]);
  // The key line decodes to 42 bytes: a two-byte algorithm tag, the eight-byte key id and the
  // 32-byte Ed25519 key, which the copies below take from offsets 2 and 10.
  if (!bytes || bytes.value().size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES) {
    return Failure{std::string(kInvalidEncoding)};
  }
  const auto& raw = bytes.value();
  // Keys accept only the "Ed" tag; the same key checks both prehashed and legacy signatures.
  if (raw[0] != 'E' || raw[1] != 'd') return Failure{std::string(kUnexpectedAlgorithm)};
  PublicKey key;
  std::copy_n(raw.begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(raw.begin() + 10, key.key.size(), key.key.begin());
  return key;
}

Result<PublicKey> read_configured_public_key(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return Failure{bytes.error()};
  auto text = utf8_text(bytes.value());
  if (!text) return not_text(base64);
  return parse_public_key(text.value());
}

Result<Signature> parse_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return Failure{std::string(kInvalidEncoding)};
  }
  auto body = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // The body must be 74 bytes (tag, key id, 64-byte signature), and the global signature line must
  // be exactly 64 bytes.
  if (!body || body.value().size() != 2 + 8 + crypto_sign_BYTES || !global ||
      global.value().size() != crypto_sign_BYTES) {
    return Failure{std::string(kInvalidEncoding)};
  }
  const auto& raw = body.value();
  Signature signature;
  // The tag decides what was signed: "ED" means the file's BLAKE2b-512 digest, "Ed" the bytes
  // themselves; any other tag fails before anything is copied.
  if (raw[0] == 'E' && raw[1] == 'D') {
    signature.prehashed = true;
  } else if (!(raw[0] == 'E' && raw[1] == 'd')) {
    return Failure{std::string(kUnsupportedAlgorithm)};
  }
  std::copy_n(raw.begin() + 2, signature.key_id.size(), signature.key_id.begin());
  std::copy_n(raw.begin() + 10, signature.signature.size(), signature.signature.begin());
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy(global.value().begin(), global.value().end(), signature.global_signature.begin());
  return signature;
}

Result<Signature> read_release_signature(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return Failure{bytes.error()};
  auto text = utf8_text(bytes.value());
  if (!text) return not_text(base64);
  return parse_signature(text.value());
}

Prehash::Prehash() {
  // The hash uses no key and the largest output length, 64 bytes, which is the digest that
  // prehashed signatures are made over.
  crypto_generichash_blake2b_init(&state_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

void Prehash::update(std::span<const std::uint8_t> piece) {
  crypto_generichash_blake2b_update(&state_, piece.data(), piece.size());
}

std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> Prehash::finish() {
  std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> digest{};
  crypto_generichash_blake2b_final(&state_, digest.data(), digest.size());
  return digest;
}

Status verify_signature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file,
                        const std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX>* prehash) {
  // Initialisation is attempted on every call; a repeat call reports that it already ran, and that
  // is not a failure, since only negative results stop here.
  if (sodium_init() < 0) return Failure{"the cryptography library cannot start"};
  // Key ids are compared before any cryptography, so a signature made by another key fails with
  // kDifferentKey rather than a plain verification failure.
  if (key.key_id != signature.key_id) return Failure{std::string(kDifferentKey)};
  int checked = -1;
  if (signature.prehashed) {
    std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> digest{};
    // A digest passed in is used as it is, without hashing the file; for a legacy signature it is
    // ignored and the file itself is verified.
    if (prehash) {
      digest = *prehash;
    } else {
      Prehash hash;
      hash.update(file);
      digest = hash.finish();
    }
    checked = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(signature.signature.data(), file.data(), file.size(), key.key.data());
  }
  if (checked != 0) return Failure{std::string(kVerificationFailed)};
  // The global signature covers the 64 signature bytes followed by the trusted comment without its
  // prefix, so an altered comment fails here even when the file check passed.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) !=
      0) {
    return Failure{std::string(kVerificationFailed)};
  }
  return success();
}

}  // namespace brimhale::updater
