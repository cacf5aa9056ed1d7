// Read-only state of a GTK toplevel, in the units the page expects
// (physical pixels for sizes and positions).
#include <algorithm>
#include <cctype>

#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

std::uint32_t physical(int logical, int scale) {
  return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

bool nameSaysDark(const gchar* themeName) {
  if (themeName == nullptr) return false;
  std::string name(themeName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("dark") != std::string::npos;
}

}  // namespace

GtkShellWindow::GtkShellWindow(const WindowOptions& options, GtkWidget* window)
    : label_(options.label), widget_(window), maximizable_(options.maximizable), minimizable_(options.minimizable) {}

GdkWindowState GtkShellWindow::state() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  return surface == nullptr ? GdkWindowState{} : gdk_window_get_state(surface);
}

std::string GtkShellWindow::title() const {
  const gchar* text = gtk_window_get_title(native());
  return text == nullptr ? std::string() : std::string(text);
}

bool GtkShellWindow::isMaximized() const {
  return gtk_window_is_maximized(native()) != FALSE;
}
bool GtkShellWindow::isMinimized() const {
  return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
bool GtkShellWindow::isFullscreen() const {
  return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
bool GtkShellWindow::isFocused() const {
  return gtk_window_is_active(native()) != FALSE;
}
bool GtkShellWindow::isDecorated() const {
  return gtk_window_get_decorated(native()) != FALSE;
}
bool GtkShellWindow::isResizable() const {
  return gtk_window_get_resizable(native()) != FALSE;
}
bool GtkShellWindow::isVisible() const {
  return gtk_widget_get_visible(widget_) != FALSE;
}
bool GtkShellWindow::isEnabled() const {
  return gtk_widget_get_sensitive(widget_) != FALSE;
}
bool GtkShellWindow::isClosable() const {
  return gtk_window_get_deletable(native()) != FALSE;
}
bool GtkShellWindow::isAlwaysOnTop() const {
  return (state() & GDK_WINDOW_STATE_ABOVE) != 0;
}

double GtkShellWindow::scaleFactor() const {
  return gtk_widget_get_scale_factor(widget_);
}

Size GtkShellWindow::innerSize() const {
  int width = 0;
  int height = 0;
  gtk_window_get_size(native(), &width, &height);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {physical(width, scale), physical(height, scale)};
}

Size GtkShellWindow::outerSize() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  if (surface == nullptr) return innerSize();
  GdkRectangle frame{};
  gdk_window_get_frame_extents(surface, &frame);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {physical(frame.width, scale), physical(frame.height, scale)};
}

Position GtkShellWindow::innerPosition() const {
  GdkWindow* surface = gtk_widget_get_window(widget_);
  if (surface == nullptr) return {};
  int x = 0;
  int y = 0;
  gdk_window_get_origin(surface, &x, &y);
  int scale = gtk_widget_get_scale_factor(widget_);
  return {x * scale, y * scale};
}

Position GtkShellWindow::outerPosition() const {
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
  gboolean preferDark = FALSE;
  gchar* themeName = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &themeName, nullptr);
  GCharPtr ownedName(themeName);
  return (preferDark != FALSE || nameSaysDark(themeName)) ? Theme::Dark : Theme::Light;
}

}  // namespace brimhale::platform::gtk
