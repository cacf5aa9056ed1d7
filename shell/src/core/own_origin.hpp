#pragma once
// Whether an address is a page of our own origin ("scheme://host"): the one
// rule for the bridge's gate, the webview's navigation check and the bridge
// extension in the web process (which compiles this file into itself).
#include <string_view>

namespace brimhale {

// "brimhale://localhost/x" is ours; "brimhale://localhost", the same text
// with more host after it ("brimhale://localhost.evil/") and anything else
// are not.
bool is_own_origin(std::string_view uri, std::string_view origin);

}  // namespace brimhale
