// The test build's main: notes whether WebKit's driver started it, then runs
// the shell as the shipped main does.
#include "lib.hpp"
#include "platform/gtk/gtk.internal.hpp"

int main(int argc, char** argv) {
  brimhale::platform::gtk::note_automation_arguments(argc, argv);
  brimhale::run_desktop_shell();
}
