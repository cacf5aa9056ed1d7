#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace brimhale {

// The media type of content that starts with the signature of a known
// non-text format (images, archives, fonts, documents); nothing for text.
std::optional<std::string_view> binary_signature_type(std::span<const std::uint8_t> body);

}  // namespace brimhale
