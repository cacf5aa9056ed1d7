#pragma once
// The program's two routines.

namespace brimhale {

// Never returns: the event loop ends the process (0 when the last window
// closes, 101 on any start-up failure).
[[noreturn]] void run_desktop_shell();

// The program's main: calls run_desktop_shell and nothing else.
int shell_main();

}  // namespace brimhale
