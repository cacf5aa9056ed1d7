#pragma once
// Writing arguments into one Windows command line so that the standard
// splitting (CommandLineToArgvW, the C runtime) gives them back unchanged.
#include <span>
#include <string>
#include <string_view>

namespace brimhale::updater {

// Wrapped in double quotes when empty or holding a space, a tab, a line
// break or (with `quote_slash`) a "/", so that an installer never reads it
// as one of its own switches; a double quote inside is escaped with a
// backslash, and the backslashes before it, or before the closing quote,
// are doubled.
std::string quote_windows_argument(std::string_view argument, bool quote_slash = false);

// Each argument quoted as above (without `quote_slash`), joined by single spaces.
std::string join_windows_command_line(std::span<const std::string> arguments);

}  // namespace brimhale::updater
