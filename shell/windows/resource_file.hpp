#pragma once
// Reader of compiled resource files (.res, as windres writes them) and of
// the version block inside them, so that tests can look at what the
// executable will carry entry by entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brimhale::windows {

// A type or name: a number, or text.
struct ResourceId {
  std::optional<std::uint16_t> ordinal;
  std::u16string text;

  bool operator==(const ResourceId&) const = default;
};

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint32_t data_version = 0;
  std::uint16_t memory_flags = 0;
  std::uint16_t language = 0;
  std::uint32_t version = 0;
  std::uint32_t characteristics = 0;
  std::vector<std::uint8_t> data;
};

// Every entry of the file in order, the leading empty entry included.
// Throws std::runtime_error on a truncated or malformed file.
std::vector<Resource> read_resource_file(std::span<const std::uint8_t> bytes);

// One node of a version block: its key, its value (raw bytes; text values
// are UTF-16 code units) and the nodes inside it.
struct VersionNode {
  std::u16string key;
  std::uint16_t type = 0;  // 0 binary, 1 text
  std::vector<std::uint8_t> value;
  std::vector<VersionNode> children;
};

// Throws std::runtime_error when the block does not parse.
VersionNode read_version_block(std::span<const std::uint8_t> bytes);

// The text of a text node's value, without its terminating zero.
std::u16string text_value(const VersionNode& node);

}  // namespace brimhale::windows
