#pragma once
// Whether an address is a page of our own origin ("scheme://host"): the one
// rule for the bridge's gate, the webview's navigation check and the bridge
// extension in the web process (which compiles this file into itself).
#include <optional>
#include <string_view>

namespace brimhale {

// "brimhale://localhost/x" is ours; "brimhale://localhost", the same text
// with more host after it ("brimhale://localhost.evil/") and anything else
// are not.
bool is_own_origin(std::string_view uri, std::string_view origin);

// The path of an address of our own origin as it was written, escapes and
// all, without query or fragment ("/a%zz" of "brimhale://localhost/a%zz?x");
// nothing for an address that is not ours. Nothing here is decoded, so no
// escape can make an address of ours fail.
std::optional<std::string_view> own_origin_path(std::string_view uri, std::string_view origin);

}  // namespace brimhale
