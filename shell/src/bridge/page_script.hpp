#pragma once
// The script injected into the top frame before the page's own scripts.
#include <string>
#include <string_view>

namespace brimhale::bridge {

// Installs window.desktopBridge (invoke, transformCallback,
// unregisterCallback, and the security pattern the page runs under); every
// call carries keyHex and goes through the script-message channel named
// channelName.
std::string pageScript(std::string_view keyHex, std::string_view channelName, std::string_view pattern);

}  // namespace brimhale::bridge
