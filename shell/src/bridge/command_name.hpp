#pragma once
// "plugin:<group>|<command>" as the page sends it.
#include <optional>
#include <string>
#include <string_view>

namespace brimhale::bridge {

struct CommandName {
  std::string full;                  // as sent, e.g. "plugin:window|title"
  std::optional<std::string> group;  // "window"; none for a name without "plugin:"
  std::string command;               // "title"; the whole name when there is no group
};

// A "plugin:" name without "|" names a group with an empty command, which
// no grant covers.
CommandName parse_command_name(std::string_view name);

}  // namespace brimhale::bridge
