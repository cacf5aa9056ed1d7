#pragma once
// SipHash-c-d keyed hash, 64- and 128-bit outputs; the asset table's
// perfect-hash lookup uses the 1-3 rounds, 128-bit form.
#include <cstdint>
#include <span>
#include <string_view>

namespace brimhale {

// A 128-bit hash as two halves: `low` is the first output word, `high` the second.
struct Hash128 {
  std::uint64_t low;
  std::uint64_t high;
};

// SipHash with `compression_rounds`/`finalization_rounds`, keyed (k0, k1).
std::uint64_t siphash64(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                        int finalization_rounds);
Hash128 siphash128(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                   int finalization_rounds);

// The lookup hash of the embedded maps: SipHash-1-3, 128-bit, keyed (0, hash_key).
Hash128 siphash13_128(std::string_view text, std::uint64_t hash_key);

}  // namespace brimhale
