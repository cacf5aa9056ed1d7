#include "assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <memory>

namespace brimhale {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream,
                                                           std::size_t decoded_size) {
  Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  // The size is known, so the output is allocated once and never grows: a
  // buffer grown piece by piece pays for fresh pages at every step.
  std::vector<std::uint8_t> output(decoded_size);
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t available_out = output.size();
  std::uint8_t* next_out = output.data();
  const auto result =
      BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  // Success with input left means bytes after the stream; success with room
  // left, or a call for more room, means a stream of another size: either
  // way the entry is not what was stored.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) return std::nullopt;
  return output;
}

}  // namespace brimhale
