/*
 * Reads a compiled resource file as a run of entries, and a version block as a tree of nodes. A
 * small cursor reads little-endian numbers, UTF-16 text and 4-byte padding over a byte span, and
 * throws std::runtime_error when a read would pass the end. read_resource_file walks the entries
 * one after another. read_version_block reads nodes recursively, and each child is confined to its
 * parent's length. text_value turns a text node's raw value bytes back into UTF-16 units.
 */
#include "resource_file.hpp"

#include <stdexcept>

namespace brimhale::windows {

namespace {

class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> bytes, std::size_t offset) : bytes_(bytes), offset_(offset) {}

  std::size_t offset() const { return offset_; }
  bool at_end() const { return offset_ >= bytes_.size(); }

  // Little-endian: the bytes 0x34 0x12 give 0x1234.
  std::uint16_t u16() {
    need(2);
    const auto value = static_cast<std::uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
    offset_ += 2;
    return value;
  }

  // The low half comes first; the named local forces that read order, since operands of | are
  // unsequenced.
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | static_cast<std::uint32_t>(u16()) << 16;
  }

  std::vector<std::uint8_t> take(std::size_t count) {
    need(count);
    std::vector<std::uint8_t> out(bytes_.begin() + offset_, bytes_.begin() + offset_ + count);
    offset_ += count;
    return out;
  }

  // UTF-16 text up to and including its terminating zero.
  std::u16string text() {
    std::u16string out;
    for (auto unit = u16(); unit != 0; unit = u16()) out.push_back(static_cast<char16_t>(unit));
    return out;
  }

  // Rounds the offset up to the next multiple of 4 counted from base: with base 0, offset 13
  // becomes 16 and offset 16 stays 16.
  void align4(std::size_t base = 0) {
    const auto relative = offset_ - base;
    offset_ = base + ((relative + 3) & ~std::size_t{3});
  }

 private:
  void need(std::size_t count) const {
    if (offset_ + count > bytes_.size()) throw std::runtime_error("resource file ends inside an entry");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_;
};

// A number is 0xFFFF and the number; anything else starts text.
ResourceId read_id(Cursor& cursor) {
  // 0xFFFF followed by 0x0010 gives ordinal 16 with empty text; any other first unit starts text
  // that runs to a zero unit, with no ordinal.
  const auto first = cursor.u16();
  if (first == 0xFFFF) return {cursor.u16(), {}};
  ResourceId id;
  for (auto unit = first; unit != 0; unit = cursor.u16()) id.text.push_back(static_cast<char16_t>(unit));
  return id;
}

VersionNode read_node(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t& end) {
  Cursor cursor(bytes, start);
  const auto length = cursor.u16();
  const auto value_length = cursor.u16();
  VersionNode node;
  node.type = cursor.u16();
  if (node.type > 1) throw std::runtime_error("version node of unknown type " + std::to_string(node.type));
  // This check comes after the type is read, and length must at least cover the three 16-bit
  // fields.
  if (length < 6 || start + length > bytes.size()) throw std::runtime_error("version node overruns its block");
  end = start + length;
  node.key = cursor.text();
  cursor.align4();
  // A text value's length counts UTF-16 units, a binary one bytes.
  const std::size_t value_bytes = node.type == 1 ? std::size_t{value_length} * 2 : value_length;
  if (cursor.offset() + value_bytes > end) throw std::runtime_error("version value overruns its node");
  node.value = cursor.take(value_bytes);
  cursor.align4();
  // Each child may not read past its parent's end. The next child starts at the previous child's
  // end, aligned from offset 0. An alignment past end also stops the loop.
  while (cursor.offset() < end) {
    std::size_t child_end = 0;
    node.children.push_back(read_node(bytes.first(end), cursor.offset(), child_end));
    Cursor next(bytes, child_end);
    next.align4();
    cursor = next;
  }
  return node;
}

}  // namespace

std::vector<Resource> read_resource_file(std::span<const std::uint8_t> bytes) {
  std::vector<Resource> out;
  Cursor cursor(bytes, 0);
  while (!cursor.at_end()) {
    const auto start = cursor.offset();
    const auto data_size = cursor.u32();
    const auto header_size = cursor.u32();
    Resource resource;
    resource.type = read_id(cursor);
    resource.name = read_id(cursor);
    cursor.align4();
    resource.data_version = cursor.u32();
    resource.memory_flags = cursor.u16();
    resource.language = cursor.u16();
    resource.version = cursor.u32();
    resource.characteristics = cursor.u32();
    // header_size counts from the entry's start and includes both size fields: a numeric type and
    // name give 8 + 4 + 4 = 16, then 16 more for the fixed fields, so 32.
    if (cursor.offset() - start != header_size) throw std::runtime_error("resource header size does not match");
    resource.data = cursor.take(data_size);
    cursor.align4();
    out.push_back(std::move(resource));
  }
  return out;
}

VersionNode read_version_block(std::span<const std::uint8_t> bytes) {
  std::size_t end = 0;
  auto node = read_node(bytes, 0, end);
  // Padding up to the next multiple of 4 is accepted: an end of 90 in 92 bytes passes, but in 96
  // bytes it throws.
  if (end != bytes.size() && (end + 3) / 4 * 4 != bytes.size()) {
    throw std::runtime_error("version block is followed by stray bytes");
  }
  return node;
}

std::u16string text_value(const VersionNode& node) {
  std::u16string out;
  // Pairs bytes low then high. It stops at the first zero unit or the last full pair, so an odd
  // trailing byte is ignored.
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    const auto unit = static_cast<char16_t>(node.value[i] | node.value[i + 1] << 8);
    if (unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

}  // namespace brimhale::windows
