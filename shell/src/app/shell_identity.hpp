#pragma once
// The shell's own names and texts.
#include <cstddef>
#include <string_view>

namespace brimhale::app {

// The version of our shell layer itself, answered by the app group's
// "toolkit_version" command.
inline constexpr std::string_view kToolkitVersion = "0.1.0";

inline constexpr std::string_view kContextThreadName = "brimhale-shell-generated-context";
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr std::string_view kContextPanicLine = "the generated Brimhale shell context panicked during creation";
inline constexpr std::string_view kRunErrorSentence = "error while running Brimhale shell application";
inline constexpr std::string_view kWindowSetupError = "Failed to setup app: ";

// The private scheme the page is served from; local storage is keyed by
// this origin, so it never changes.
inline constexpr std::string_view kScheme = "brimhale";
inline constexpr std::string_view kOrigin = "brimhale://localhost";
inline constexpr std::string_view kChannelName = "brimhaleBridge";

}  // namespace brimhale::app
