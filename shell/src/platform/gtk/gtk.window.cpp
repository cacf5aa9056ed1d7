// Read-only state of a GTK toplevel, in the units the page expects
// (physical pixels for sizes and positions).
#include <algorithm>
#include <cctype>

#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

// Negative logical values clamp to 0 before scaling; for example, 400 logical pixels at scale 2
// give 800 physical.
std::uint32_t physical(int logical, int scale) {
  return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

// True when the name contains "dark" in any letter case, for example "My-DARK-Theme"; a null name
// counts as not dark.
bool name_says_dark(const gchar* theme_name) {
  if (theme_name == nullptr) return false;
  std::string name(theme_name);
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("dark") != std::string::npos;
}

}  // namespace

// Of the options, only the label and the maximizable and minimizable flags are stored; the other
// queries read their answers back from GTK.
GtkShellWindow::GtkShellWindow(const WindowOptions& options, GtkWidget* window)
    : label_(options.label), widget_(window), maximizable_(options.maximizable), minimizable_(options.minimizable) {}

// Before the widget is realized it has no GdkWindow, so the state is empty and the minimized,
// fullscreen and always-on-top queries all answer false.
GdkWindowState GtkShellWindow::state() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  return surface == nullptr ? GdkWindowState{} : gdk_window_get_state(surface);
}

std::string GtkShellWindow::title() const {
  const gchar* text = gtk_window_get_title(native());
  return text == nullptr ? std::string() : std::string(text);
}

bool GtkShellWindow::is_maximized() const {
  return gtk_window_is_maximized(native()) != FALSE;
}
bool GtkShellWindow::is_minimized() const {
  return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
bool GtkShellWindow::is_fullscreen() const {
  return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
bool GtkShellWindow::is_focused() const {
  return gtk_window_is_active(native()) != FALSE;
}
bool GtkShellWindow::is_decorated() const {
  return gtk_window_get_decorated(native()) != FALSE;
}
bool GtkShellWindow::is_resizable() const {
  return gtk_window_get_resizable(native()) != FALSE;
}
bool GtkShellWindow::is_visible() const {
  return gtk_widget_get_visible(widget_) != FALSE;
}
bool GtkShellWindow::is_enabled() const {
  return gtk_widget_get_sensitive(widget_) != FALSE;
}
bool GtkShellWindow::is_closable() const {
  return gtk_window_get_deletable(native()) != FALSE;
}
bool GtkShellWindow::is_always_on_top() const {
  return (state() & GDK_WINDOW_STATE_ABOVE) != 0;
}

// GTK's widget scale factor is a whole number, so fractional desktop scaling is reported here
// rounded to an integer.
double GtkShellWindow::scale_factor() const {
  return gtk_widget_get_scale_factor(widget_);
}

Size GtkShellWindow::inner_size() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(native(), &width, &height);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {physical(width, scale), physical(height, scale)};
}

// Frame extents include the window decorations; without a GdkWindow this falls back to the inner
// size.
Size GtkShellWindow::outer_size() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  if (surface == nullptr) return inner_size();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {physical(frame.width, scale), physical(frame.height, scale)};
}

// The client area's origin in root-window coordinates, multiplied by the scale; {0, 0} before the
// widget is realized.
Position GtkShellWindow::inner_position() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  if (surface == nullptr) return {};
  int x = 0;
  int y = 0;
  gdk_window_get_origin(surface, &x, &y);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {x * scale, y * scale};
}

// The top-left corner of the decorated frame, scaled the same way as the inner position.
Position GtkShellWindow::outer_position() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  if (surface == nullptr) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {frame.x * scale, frame.y * scale};
}

std::optional<Theme> GtkShellWindow::theme() const {
  GtkSettings* settings = gtk_widget_get_settings(widget_);
  if (settings == nullptr) return std::nullopt;
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  // Both settings are read in one call; the theme name comes back as a new string, which
  // owned_name frees.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
  GCharPtr owned_name(theme_name);
  // Either a dark preference or a theme name containing "dark" gives Dark; nothing is returned
  // only when the widget has no settings.
  return (prefer_dark != FALSE || name_says_dark(theme_name)) ? Theme::Dark : Theme::Light;
}

}  // namespace brimhale::platform::gtk
