/*
 * Looks up and decodes the stored files through the generated table. perfect_hash_slot picks a
 * single candidate entry per key, and PerfectHashMap::find then confirms the key, because every
 * string maps to some slot. Decoding checks the stored decoded size, and get_asset copies the
 * decoded block into a vector.
 */
#include "assets/embedded_asset_table.hpp"

#include "assets/brotli_decode.hpp"

namespace brimhale {

std::optional<std::size_t> perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                                             std::span<const Displacement> displacements, std::size_t entry_count) {
  // A map with no entries or no displacement pairs has no slot for any key, and find then returns
  // nullptr.
  if (entry_count == 0 || displacements.empty()) return std::nullopt;
  const Hash128 h = siphash13_128(key, hash_key);
  const auto g = static_cast<std::uint32_t>(h.low >> 32);
  const auto f1 = static_cast<std::uint32_t>(h.low);
  const auto f2 = static_cast<std::uint32_t>(h.high);
  // g picks the key's displacement pair, and f1 and f2 place it. For example, with d1 = 3, d2 = 1,
  // f1 = 2, f2 = 5 and 4 entries, the sum is 1 + 6 + 5 = 12, giving slot 0.
  const auto& [d1, d2] = displacements[g % displacements.size()];
  // Unsigned 32-bit arithmetic wraps modulo 2^32, as the layout expects.
  const std::uint32_t mixed = d2 + f1 * d1 + f2;
  return mixed % entry_count;
}

std::optional<ByteBuffer> EmbeddedAssets::serve_asset(std::string_view key) const {
  const StoredBytes* stored = table_.assets.find(key);
  if (!stored) return std::nullopt;
  // A corrupt stream or a wrong decoded size gives nothing, the same as a missing key.
  return brotli_decompress(stored->stream, stored->decoded_size);
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get_asset(std::string_view key) const {
  auto decoded = serve_asset(key);
  if (!decoded) return std::nullopt;
  return std::vector<std::uint8_t>(decoded->begin(), decoded->end());
}

std::vector<StoredAsset> EmbeddedAssets::list_assets() const {
  std::vector<StoredAsset> list;
  list.reserve(table_.assets.entries.size());
  for (const auto& [key, stored] : table_.assets.entries) list.push_back({key, stored.stream, stored.decoded_size});
  return list;
}

std::vector<CspHash> EmbeddedAssets::script_hashes_for(std::string_view page) const {
  std::vector<CspHash> hashes;
  // A page without its own entry still gets the global hashes.
  if (const auto* own = table_.page_script_hashes.find(page)) hashes.assign(own->begin(), own->end());
  hashes.insert(hashes.end(), table_.global_script_hashes.begin(), table_.global_script_hashes.end());
  return hashes;
}

}  // namespace brimhale
