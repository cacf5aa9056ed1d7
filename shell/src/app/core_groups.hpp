#pragma once
// The shell's built-in command groups, in the order they are registered.
#include <memory>
#include <vector>

#include "app/command_group.hpp"

namespace brimhale::app {

// path, event, window, webview, app, resources, image, menu.
std::vector<std::unique_ptr<Plugin>> core_groups();
// The group that hands the page its queued channel data.
std::unique_ptr<Plugin> channel_group();

CommandTable app_commands();
CommandTable window_commands();
CommandTable resource_commands();

}  // namespace brimhale::app
