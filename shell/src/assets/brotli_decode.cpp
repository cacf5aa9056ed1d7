#include "assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace brimhale {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

constexpr std::size_t kWorkingBufferSize = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> output;
  output.reserve(stream.size());
  std::array<std::uint8_t, kWorkingBufferSize> in{};
  std::array<std::uint8_t, kWorkingBufferSize> out{};

  std::size_t consumed = 0;  // bytes of `stream` copied into `in` so far
  std::size_t available_in = 0;
  const std::uint8_t* next_in = in.data();

  for (;;) {
    if (available_in == 0 && consumed < stream.size()) {
      const std::size_t chunk = std::min(kWorkingBufferSize, stream.size() - consumed);
      std::copy_n(stream.data() + consumed, chunk, in.data());
      consumed += chunk;
      available_in = chunk;
      next_in = in.data();
    }
    std::size_t available_out = out.size();
    std::uint8_t* next_out = out.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    output.insert(output.end(), out.data(), next_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what was stored.
        if (available_in != 0 || consumed != stream.size()) return std::nullopt;
        return output;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace brimhale
