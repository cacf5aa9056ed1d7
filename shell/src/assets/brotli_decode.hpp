#pragma once
// Decoding of the stored asset streams.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brimhale {

// Decodes one complete brotli stream; nothing if it is corrupt, truncated or
// followed by extra bytes.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace brimhale
