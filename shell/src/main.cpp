/*
 * Shipped entry point; run_desktop_shell never returns, so neither does shell_main.
 */
#include "lib.hpp"

namespace brimhale {

int shell_main() {
  run_desktop_shell();
}

}  // namespace brimhale

int main() {
  return brimhale::shell_main();
}
