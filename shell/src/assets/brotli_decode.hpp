#pragma once
// Decoding of the stored asset streams.
#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_buffer.hpp"

namespace brimhale {

// Decodes one complete brotli stream in one call into a buffer of
// `decoded_size` bytes; nothing if it is corrupt, truncated, followed by
// extra bytes or decodes to any other size.
std::optional<ByteBuffer> brotli_decompress(std::span<const std::uint8_t> stream, std::size_t decoded_size);

}  // namespace brimhale
