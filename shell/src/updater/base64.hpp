#pragma once
// The one base64 reader of the shell: standard alphabet, padding optional
// but, when present, complete. Used for the configured public key, the
// release signatures and the lines inside minisign files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace brimhale::updater {

// Refuses whitespace, URL-safe letters, misplaced or partial padding, a
// lone trailing character and unused bits that are not zero, so that one
// byte sequence has exactly one accepted text besides its padded twin.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The bytes as text when they are valid UTF-8.
Result<std::string> utf8_text(const std::vector<std::uint8_t>& bytes);

}  // namespace brimhale::updater
