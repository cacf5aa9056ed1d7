// The Windows test build has no brotli decoder (Debian builds none for
// mingw-w64): the asset table links, but every stored stream reads as
// undecodable, and no test of serving assets is built for Windows.
#include "assets/brotli_decode.hpp"

namespace brimhale {

std::optional<ByteBuffer> brotli_decompress(std::span<const std::uint8_t>, std::size_t) {
  return std::nullopt;
}

}  // namespace brimhale
