/*
 * Reads and drives the X server for the functional tests over one Xlib connection, which is opened
 * when the probe is built and closed when it is destroyed. Window lookup walks the whole window
 * tree from the root. It compares the UTF-8 _NET_WM_NAME, falls back to WM_NAME, and keeps only
 * viewable windows. Every property read goes through read_property, which hands back the Xlib
 * buffer in a holder that frees it with XFree. Restore and close are client messages: restore is
 * sent to the root window for the window manager, close to the window itself.
 */
#include "x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <stdexcept>

namespace brimhale::testing {

// Owns the connection and closes it on destruction. Copying is deleted so that XCloseDisplay runs
// once.
struct X11Probe::Display {
  explicit Display(::Display* opened) : handle(opened) {}
  ~Display() { XCloseDisplay(handle); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ::Display* handle;
};

namespace {

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// data stays null when the read fails. format is 8, 16 or 32, and count is the number of items of
// that format.
struct Property {
  std::unique_ptr<unsigned char, XFreeDeleter> data;
  int format = 0;
  unsigned long count = 0;
};

// longs is the length to read in 32-bit units, starting at offset 0, without deleting the property
// and only of the given type. Anything beyond that length is not read: text_property's 1024 gives
// at most 4096 bytes.
Property read_property(::Display* display, Window window, const char* name, Atom type, long longs) {
  Property property;
  Atom actual_type = None;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, longs, False, type, &actual_type,
                         &property.format, &property.count, &remaining, &data) == Success)
    property.data.reset(data);
  return property;
}

std::string text_property(::Display* display, Window window, const char* name, Atom type) {
  auto property = read_property(display, window, name, type, 1024);
  // Only 8-bit data is text. The string length comes from count, so the text need not end in a
  // NUL.
  if (!property.data || property.format != 8) return {};
  return std::string(reinterpret_cast<char*>(property.data.get()), property.count);
}

// data.l has five slots and values fill them from slot 0; the value-initialized event leaves the
// rest zero. XFlush pushes the request out at once, since the tests only poll afterwards.
void send_client_message(::Display* display, Window target, Window window, const char* type,
                         std::initializer_list<long> values, long mask) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  int slot = 0;
  for (long value : values) event.xclient.data.l[slot++] = value;
  XSendEvent(display, target, False, mask, &event);
  XFlush(display);
}

// Returned as long because client-message data slots are longs.
long atom(::Display* display, const char* name) {
  return static_cast<long>(XInternAtom(display, name, False));
}

// Depth-first: a window is tested, then each of its children, so matches come back in tree order.
// Only an exact title on a viewable window counts, which leaves out unmapped windows. If
// XQueryTree fails, for example because the window is gone, that branch is skipped. The children
// array is freed once the loop ends.
void collect(::Display* display, Window window, const std::string& title, std::vector<unsigned long>& found) {
  std::string name = text_property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
  if (name.empty()) name = text_property(display, window, "WM_NAME", XA_STRING);
  if (name == title) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
      found.push_back(window);
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  std::unique_ptr<Window, XFreeDeleter> owned(children);
  for (unsigned i = 0; i < count; ++i) collect(display, children[i], title, found);
}

}  // namespace

X11Probe::X11Probe() {
  // Windows come and go while we walk the tree; a vanished one is no error.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  ::Display* handle = XOpenDisplay(nullptr);
  if (handle == nullptr) throw std::runtime_error("cannot open the X display");
  display_ = std::make_unique<Display>(handle);
}

X11Probe::~X11Probe() = default;

std::string X11Probe::display_name() const {
  return DisplayString(display_->handle);
}

std::vector<unsigned long> X11Probe::windows_titled(const std::string& title) {
  std::vector<unsigned long> found;
  collect(display_->handle, DefaultRootWindow(display_->handle), title, found);
  return found;
}

std::vector<std::string> X11Probe::wm_state(unsigned long window) {
  ::Display* display = display_->handle;
  std::vector<std::string> names;
  auto property = read_property(display, window, "_NET_WM_STATE", XA_ATOM, 64);
  // Xlib hands back 32-bit data as an array of C long, which is why the buffer can be read as
  // Atom. At most 64 atoms are read, and an atom with no name is skipped.
  if (!property.data || property.format != 32) return names;
  const auto* atoms = reinterpret_cast<const Atom*>(property.data.get());
  for (unsigned long i = 0; i < property.count; ++i) {
    std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(display, atoms[i]));
    if (name) names.emplace_back(name.get());
  }
  return names;
}

// The size comes from the window's attributes. The position is the window's origin translated into
// root coordinates, so it is absolute even inside a window-manager frame. The results are not
// checked: a vanished window reads as 0x0 at 0,0.
Geometry X11Probe::geometry(unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_->handle, window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display_->handle, window, DefaultRootWindow(display_->handle), 0, 0, &x, &y, &child);
  return {x, y, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height)};
}

// The default screen's full size, with its origin at 0,0.
Geometry X11Probe::screen() {
  ::Display* display = display_->handle;
  int number = DefaultScreen(display);
  return {0, 0, static_cast<unsigned>(DisplayWidth(display, number)),
          static_cast<unsigned>(DisplayHeight(display, number))};
}

std::optional<std::pair<unsigned long, unsigned long>> X11Probe::icon_size(unsigned long window) {
  // Only two longs are read, the width and height that open the first icon image. Fewer than two
  // items gives nullopt.
  auto property = read_property(display_->handle, window, "_NET_WM_ICON", XA_CARDINAL, 2);
  if (!property.data || property.format != 32 || property.count < 2) return std::nullopt;
  const auto* values = reinterpret_cast<const unsigned long*>(property.data.get());
  return std::pair{values[0], values[1]};
}

// In the _NET_WM_STATE message, slot 0 is the action (remove), slots 1 and 2 are the two states
// and slot 3 marks an ordinary application as the source. It goes to the root window with the
// substructure masks so that the window manager receives it.
void X11Probe::request_restore(unsigned long window) {
  ::Display* display = display_->handle;
  constexpr long kRemove = 0;
  constexpr long kFromApplication = 1;
  send_client_message(display, DefaultRootWindow(display), window, "_NET_WM_STATE",
                      {kRemove, atom(display, "_NET_WM_STATE_MAXIMIZED_VERT"),
                       atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ"), kFromApplication},
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

// An empty event mask delivers the message to the client that created the window. Slot 0 is
// WM_DELETE_WINDOW and slot 1 the timestamp.
void X11Probe::request_close(unsigned long window) {
  ::Display* display = display_->handle;
  send_client_message(display, window, window, "WM_PROTOCOLS", {atom(display, "WM_DELETE_WINDOW"), CurrentTime},
                      NoEventMask);
}

}  // namespace brimhale::testing
