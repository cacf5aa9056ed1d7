#pragma once
// Bytes in one block from malloc: written in place without being zeroed
// first, and handed to a C owner (a GBytes) with free() as its release, so
// that nothing is copied on the way out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

namespace brimhale {

class ByteBuffer {
 public:
  using value_type = std::uint8_t;
  using iterator = const std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  ByteBuffer() = default;

  // `size` bytes as malloc left them, for a writer that fills every one;
  // nothing when the memory cannot be had.
  static std::optional<ByteBuffer> uninitialized(std::size_t size) {
    // malloc(0) may answer null, which would read as "no memory".
    auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (block == nullptr) return std::nullopt;
    return ByteBuffer(block, size);
  }

  static ByteBuffer copy_of(std::span<const std::uint8_t> bytes) {
    auto buffer = uninitialized(bytes.size());
    if (!buffer) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(buffer->data(), bytes.data(), bytes.size());
    return std::move(*buffer);
  }

  [[nodiscard]] std::uint8_t* data() { return block_.get(); }
  [[nodiscard]] const std::uint8_t* data() const { return block_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const std::uint8_t* begin() const { return data(); }
  [[nodiscard]] const std::uint8_t* end() const { return data() + size_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data(), size_}; }
  operator std::span<const std::uint8_t>() const { return bytes(); }  // NOLINT: a view, as a vector gives

  // Gives the block up; whoever takes it frees it with std::free.
  [[nodiscard]] std::uint8_t* release() {
    size_ = 0;
    return block_.release();
  }

  friend bool operator==(const ByteBuffer& buffer, std::span<const std::uint8_t> other) {
    return std::ranges::equal(buffer.bytes(), other);
  }

 private:
  struct Free {
    void operator()(std::uint8_t* block) const { std::free(block); }
  };
  ByteBuffer(std::uint8_t* block, std::size_t size) : block_(block), size_(size) {}

  std::unique_ptr<std::uint8_t, Free> block_;
  std::size_t size_ = 0;
};

}  // namespace brimhale
