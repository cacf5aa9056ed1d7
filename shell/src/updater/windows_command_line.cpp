/*
 * Quotes each argument by the backslash and double-quote rules of Windows command-line splitting,
 * then joins the quoted arguments with spaces.
 */
#include "updater/windows_command_line.hpp"

namespace brimhale::updater {

std::string quote_windows_argument(std::string_view argument, bool quote_slash) {
  const bool wrap = argument.empty() || argument.find_first_of(" \t\n\v") != std::string_view::npos ||
                    (quote_slash && argument.find('/') != std::string_view::npos);
  std::string out;
  if (wrap) out += '"';
  // Backslashes are counted rather than copied, since how many to write depends on the character
  // that follows them.
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Before a quote, each backslash is doubled and one more escapes the quote, so a\"b becomes
      // a\\\"b.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      // Backslashes before any other character are literal and are kept unchanged.
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Backslashes at the end only need doubling when a closing quote follows.
  out.append(wrap ? backslashes * 2 : backslashes, '\\');
  if (wrap) out += '"';
  return out;
}

std::string join_windows_command_line(std::span<const std::string> arguments) {
  std::string out;
  for (const auto& argument : arguments) {
    if (!out.empty()) out += ' ';
    out += quote_windows_argument(argument);
  }
  return out;
}

}  // namespace brimhale::updater
