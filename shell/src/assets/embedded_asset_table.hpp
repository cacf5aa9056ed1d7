#pragma once
// The console's files as compiled into the executable: a perfect-hash map from
// path to brotli bytes, plus the script hashes a content-security policy would use.
#include "assets/siphash.hpp"
#include "core/byte_buffer.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace brimhale {

// A content-security-policy source expression, e.g. "'sha256-...'".
struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  std::string_view text;
};

// One displacement pair (d1, d2) of a perfect-hash map.
using Displacement = std::pair<std::uint32_t, std::uint32_t>;

// Slot of `key` in a map with `hash_key`, `displacements` and `entry_count` entries;
// no slot when the map is empty.
std::optional<std::size_t> perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                                             std::span<const Displacement> displacements, std::size_t entry_count);

// Read-only perfect-hash map over static data; `entries` are laid out in slot order.
template <typename Value>
struct PerfectHashMap {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;
  std::span<const std::pair<std::string_view, Value>> entries;

  // The value stored under exactly `key`, or nullptr.
  const Value* find(std::string_view key) const {
    const auto slot = perfect_hash_slot(key, hash_key, displacements, entries.size());
    if (!slot) return nullptr;
    const auto& entry = entries[*slot];
    return entry.first == key ? &entry.second : nullptr;
  }
};

using AssetBytes = std::span<const std::uint8_t>;

// One stored file: its brotli stream and the size it decodes to.
struct StoredBytes {
  AssetBytes stream;
  std::size_t decoded_size = 0;
};

// The generated table: stored (compressed) files by path, and the script hashes.
struct EmbeddedAssetTable {
  PerfectHashMap<StoredBytes> assets;
  std::span<const CspHash> global_script_hashes;
  PerfectHashMap<std::span<const CspHash>> page_script_hashes;
};

// A key with its stored bytes and decoded size, as `list_assets` yields them.
struct StoredAsset {
  std::string_view key;
  AssetBytes stored_bytes;
  std::size_t decoded_size = 0;
};

// How the shell reads the embedded files.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // Called while the shell sets up; the embedded table needs nothing.
  virtual void prepare() = 0;
  // Decompressed bytes of the entry whose key equals `key`; nothing on a miss or a corrupt stream.
  virtual std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const = 0;
  // The same bytes in a block the platform hands on without copying. A
  // source that holds its files as they are copies them once here.
  virtual std::optional<ByteBuffer> serve_asset(std::string_view key) const {
    auto bytes = get_asset(key);
    if (!bytes) return std::nullopt;
    return ByteBuffer::copy_of(*bytes);
  }
  // Every key with its stored bytes, in slot order, without decompressing.
  virtual std::vector<StoredAsset> list_assets() const = 0;
  // The page's own script hashes followed by the global ones.
  virtual std::vector<CspHash> script_hashes_for(std::string_view page) const = 0;
};

// The asset source over an `EmbeddedAssetTable`.
class EmbeddedAssets final : public AssetSource {
 public:
  explicit EmbeddedAssets(EmbeddedAssetTable table) : table_(table) {}
  void prepare() override {}
  std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const override;
  // Decodes straight into the block it answers.
  std::optional<ByteBuffer> serve_asset(std::string_view key) const override;
  std::vector<StoredAsset> list_assets() const override;
  std::vector<CspHash> script_hashes_for(std::string_view page) const override;

 private:
  EmbeddedAssetTable table_;
};

// Generated per build by brimhale_add_embedded_context (cmake/embed.cmake).
EmbeddedAssetTable embedded_asset_table();

}  // namespace brimhale
