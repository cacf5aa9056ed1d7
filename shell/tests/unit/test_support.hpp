/*
 * Header-only test helpers that read a file's bytes, turn text into bytes, compress with brotli,
 * convert base64 in both directions through OpenSSL, and build a quoted 'sha256-<base64>' source
 * from a SHA-256 digest. A failure throws std::runtime_error instead of returning a status, so a
 * test that hits one stops with the message.
 */
#pragma once
// Small helpers shared by the unit tests: files, brotli encoding, SHA-256.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brimhale::test {

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The message names the path, so a missing fixture shows which one.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& data, int quality = 5) {
  // The buffer is the encoder's worst-case bound plus slack. size goes in as the capacity and
  // comes back as the number of bytes written.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

inline std::string base64(const std::vector<std::uint8_t>& data) {
  // The size is four characters per started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock writes: 5 bytes need 4*2+1 = 9. Resizing to n then drops the NUL.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Standard base64, padding optional.
inline std::vector<std::uint8_t> unbase64(std::string text) {
  // EVP_DecodeBlock wants whole groups of four, so "YQ" gets two '=' appended.
  const std::size_t padding = (4 - text.size() % 4) % 4;
  text.append(padding, '=');
  std::vector<std::uint8_t> out(text.size());
  const int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("not base64");
  std::size_t padded = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++padded;
  // EVP_DecodeBlock counts a padded group as three bytes, so the trailing '=' are subtracted:
  // "YQ==" gives 3 bytes minus 2, which leaves 1.
  out.resize(static_cast<std::size_t>(n) - padded);
  return out;
}

inline std::string sha256_source(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(data.data(), data.size(), digest.data());
  // The digest is base64-encoded and wrapped in single quotes as 'sha256-...', the form the asset
  // table's hash texts are compared against.
  return "'sha256-" + base64(digest) + "'";
}

}  // namespace brimhale::test
