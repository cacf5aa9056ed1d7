#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimhale::common {

// Call once before any other function here.
void init_crypto();

// `bytes` random bytes as unpadded base64url text.
std::string random_token(size_t bytes = 32);
// A random version-4 UUID in its usual text form.
std::string random_uuid();
// SHA-256 of the text as lower-case hex; how tokens are kept at rest.
std::string sha256_hex(std::string_view text);
// Whether two secrets are equal, in a time that tells nothing about where
// they differ or how long the expected one is.
bool equal_secrets(std::string_view given, std::string_view expected);

std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace brimhale::common
