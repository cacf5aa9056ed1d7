/*
 * Searches, at build time, for a hash key and a displacement pair per bucket that place each key
 * in its own slot, as perfect_hash_slot will look it up. Candidate keys come from a fixed
 * splitmix64 sequence. Each candidate is tried by filling buckets largest-first, and the first
 * candidate that places every bucket wins.
 */
#include "assets/perfect_hash_layout.hpp"

#include <algorithm>
#include <numeric>
#include <set>

namespace brimhale {
namespace {

constexpr std::size_t kKeysPerDisplacement = 5;
constexpr int kHashKeyAttempts = 1000;

// splitmix64: a fixed sequence of candidate hash keys keeps builds reproducible.
std::uint64_t next_candidate(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

struct KeyHash {
  std::uint32_t g, f1, f2;
};

std::optional<PerfectHashLayout> try_hash_key(std::span<const std::string> keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  // This is ceiling division. For example, 12 keys make 3 buckets, so displacements has
  // bucket_count entries and g % bucket_count here matches g % displacements.size() at lookup.
  const std::size_t bucket_count = (n + kKeysPerDisplacement - 1) / kKeysPerDisplacement;

  std::vector<KeyHash> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) {
    const Hash128 h = siphash13_128(key, hash_key);
    hashes.push_back({static_cast<std::uint32_t>(h.low >> 32), static_cast<std::uint32_t>(h.low),
                      static_cast<std::uint32_t>(h.high)});
  }

  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<std::size_t> bucket_order(bucket_count);
  std::iota(bucket_order.begin(), bucket_order.end(), 0);
  // Large buckets are hardest to fit, so they go first while most slots are free. The sort is
  // stable so that equal-sized buckets keep index order and the result does not vary.
  std::stable_sort(bucket_order.begin(), bucket_order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  // n marks an empty slot, since valid key indexes run from 0 to n - 1.
  PerfectHashLayout layout{hash_key, std::vector<Displacement>(bucket_count, {0, 0}), std::vector<std::size_t>(n, n)};
  auto slot_of = [&](std::size_t key, std::uint32_t d1, std::uint32_t d2) {
    // The sum is computed in 32-bit unsigned arithmetic and wraps, exactly as at lookup, before
    // the modulo by n.
    return static_cast<std::size_t>((d2 + hashes[key].f1 * d1 + hashes[key].f2) % n);
  };

  for (std::size_t bucket : bucket_order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        std::set<std::size_t> taken;
        bool fits = true;
        for (std::size_t key : buckets[bucket]) {
          const std::size_t slot = slot_of(key, d1, d2);
          // The per-bucket set catches two keys of the same bucket landing on one slot. A slot
          // already filled by an earlier bucket is rejected through slot_order.
          if (layout.slot_order[slot] != n || !taken.insert(slot).second) {
            fits = false;
            break;
          }
        }
        if (!fits) continue;
        for (std::size_t key : buckets[bucket]) layout.slot_order[slot_of(key, d1, d2)] = key;
        layout.displacements[bucket] = {d1, d2};
        placed = true;
      }
    }
    // If any bucket fits no (d1, d2) pair below n, this hash key is abandoned and the caller tries
    // the next one.
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::optional<PerfectHashLayout> build_perfect_hash_layout(std::span<const std::string> keys) {
  // Duplicate keys could never get separate slots, so they fail at once instead of using up all
  // attempts.
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) return std::nullopt;
  std::uint64_t state = 0x4272696d68616c65ULL;
  // An empty key set still gets a hash key, but it has no displacements, so every lookup misses.
  if (keys.empty()) return PerfectHashLayout{next_candidate(state), {}, {}};
  // After 1000 candidates that all fail, the search gives up and returns nothing.
  for (int attempt = 0; attempt < kHashKeyAttempts; ++attempt) {
    if (auto layout = try_hash_key(keys, next_candidate(state))) return layout;
  }
  return std::nullopt;
}

}  // namespace brimhale
