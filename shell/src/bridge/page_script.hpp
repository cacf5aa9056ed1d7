#pragma once
// The script injected into the top frame before the page's own scripts.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brimhale::bridge {

// Installs window.desktopBridge (invoke, transformCallback,
// unregisterCallback, and the security pattern the page runs under); every
// call carries key_hex and is posted through `channel`, the platform's
// expression for its channel to the shell (Platform::channel_script).
std::string page_script(std::string_view key_hex, std::string_view channel, std::string_view pattern);

// Scripts the shell runs in the page for an event channel: hand `message`
// ({index, message} or {index, end}) to the callback, or have the page
// fetch held payload `data_id` and hand it on as message `index`.
std::string channel_message_script(std::uint32_t callback_id, const nlohmann::json& message);
std::string channel_held_script(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id);

}  // namespace brimhale::bridge
