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

std::optional<ByteBuffer> brotli_decompress(std::span<const std::uint8_t> stream, std::size_t decoded_size) {
  Decoder decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) return std::nullopt;

  // The size is known, so the output is allocated once, never grows and is
  // not zeroed first: the decoder writes every byte of it. The stream call
  // rather than the one-shot one, which would take bytes after the stream.
  auto output = ByteBuffer::uninitialized(decoded_size);
  if (!output) return std::nullopt;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t available_out = output->size();
  std::uint8_t* next_out = output->data();
  const auto result =
      BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  // Success with input left means bytes after the stream; success with room
  // left, or a call for more room, means a stream of another size: either
  // way the entry is not what was stored.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) return std::nullopt;
  return output;
}

}  // namespace brimhale
