#pragma once
// Build-time choice of a perfect-hash layout for a fixed set of keys.
#include "assets/embedded_asset_table.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brimhale {

struct PerfectHashLayout {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slot_order;  // slot_order[slot] = index of the key stored there
};

// Picks a hash key and displacement pairs (one pair per five keys) so that
// every key lands in its own slot. Deterministic for the same keys; nothing if
// the keys hold a duplicate.
std::optional<PerfectHashLayout> build_perfect_hash_layout(std::span<const std::string> keys);

}  // namespace brimhale
