/*
 * Computes keyed SipHash values with caller-chosen round counts. compress sets up the four-word
 * SipState from the key and absorbs the input as little-endian 64-bit words through absorb. It
 * then hands the state to siphash64 or siphash128 for finalisation. The 128-bit form flips extra
 * bits at setup and between its two output words, so its low half differs from the 64-bit result
 * for the same input. siphash13_128 fixes the rounds at one and three and the first key word at
 * zero.
 */
#include "assets/siphash.hpp"

#include <bit>

namespace brimhale {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  // One round of add, rotate and xor steps that mix the pair v0/v1 and the pair v2/v3 into each
  // other.
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void rounds(int count) {
    for (int i = 0; i < count; ++i) round();
  }

  void absorb(std::uint64_t word, int compression_rounds) {
    v3 ^= word;
    rounds(compression_rounds);
    v0 ^= word;
  }
};

// Reads n bytes, with n at most 8, as a little-endian word whose remaining bytes are zero: bytes
// {0x01, 0x02} give 0x0201.
std::uint64_t load_le64(const std::uint8_t* p, std::size_t n) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < n; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return word;
}

// Runs initialisation and compression; returns the state before finalisation.
SipState compress(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                  bool wide) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  if (wide) s.v1 ^= 0xee;
  // For 11 bytes, full is 8: one whole word is absorbed here, and the last word below holds 11 in
  // its top byte and bytes 8 to 10 below it. Only the length's low byte survives the shift, and
  // empty input absorbs just the word 0.
  const std::size_t full = data.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.absorb(load_le64(data.data() + i, 8), compression_rounds);
  const std::uint64_t last =
      (static_cast<std::uint64_t>(data.size()) << 56) | load_le64(data.data() + full, data.size() - full);
  s.absorb(last, compression_rounds);
  return s;
}

}  // namespace

std::uint64_t siphash64(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                        int finalization_rounds) {
  SipState s = compress(data, k0, k1, compression_rounds, false);
  s.v2 ^= 0xff;
  s.rounds(finalization_rounds);
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

Hash128 siphash128(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                   int finalization_rounds) {
  SipState s = compress(data, k0, k1, compression_rounds, true);
  s.v2 ^= 0xee;
  s.rounds(finalization_rounds);
  const std::uint64_t low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  s.rounds(finalization_rounds);
  const std::uint64_t high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return {low, high};
}

Hash128 siphash13_128(std::string_view text, std::uint64_t hash_key) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return siphash128({bytes, text.size()}, 0, hash_key, 1, 3);
}

}  // namespace brimhale
