#pragma once
#include <string>
#include <string_view>

namespace brimhale {

// `bytes` as valid UTF-8: each maximal ill-formed subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace brimhale
