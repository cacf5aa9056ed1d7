#pragma once
// The script injected into the top frame before the page's own scripts.
#include <string>
#include <string_view>

namespace brimhale::bridge {

// Installs window.desktopBridge (invoke, transformCallback,
// unregisterCallback, and the security pattern the page runs under); every
// call carries key_hex and is posted through `channel`, the platform's
// expression for its channel to the shell (Platform::channel_script).
std::string page_script(std::string_view key_hex, std::string_view channel, std::string_view pattern);

}  // namespace brimhale::bridge
