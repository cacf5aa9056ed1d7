/*
 * Splits a command name at its first bar only: "plugin:a|b|c" gives group "a" and command "b|c",
 * while "ping" keeps no group and command "ping".
 */
#include "bridge/command_name.hpp"

namespace brimhale::bridge {

CommandName parse_command_name(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  CommandName parsed{std::string(name), std::nullopt, std::string(name)};
  if (!name.starts_with(kPrefix)) return parsed;
  std::string_view rest = name.substr(kPrefix.size());
  auto bar = rest.find('|');
  parsed.group = std::string(rest.substr(0, bar));
  parsed.command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));
  return parsed;
}

}  // namespace brimhale::bridge
