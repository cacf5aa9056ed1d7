#pragma once
// What the tests read from the X server: top-level windows by title, their
// window-manager state and geometry, and a polite close request.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brimhale::testing {

struct Geometry {
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};

class X11Probe {
 public:
  X11Probe();  // opens $DISPLAY; throws when it cannot
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  // Client windows whose _NET_WM_NAME (or WM_NAME) equals title exactly.
  std::vector<unsigned long> windows_titled(const std::string& title);
  // The atom names in the window's _NET_WM_STATE.
  std::vector<std::string> wm_state(unsigned long window);
  Geometry geometry(unsigned long window);
  Geometry screen();
  // Width and height of the first image in _NET_WM_ICON; nothing without one.
  std::optional<std::pair<unsigned long, unsigned long>> icon_size(unsigned long window);
  // Asks the window manager to restore a maximized window.
  void request_restore(unsigned long window);
  // Sends WM_DELETE_WINDOW, as a window manager's close button does.
  void request_close(unsigned long window);
  [[nodiscard]] std::string display_name() const;

 private:
  struct Display;
  std::unique_ptr<Display> display_;
};

}  // namespace brimhale::testing
