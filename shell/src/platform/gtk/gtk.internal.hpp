#pragma once
// Shared between the GTK backend's files; never included outside them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/gtk/gtk.handles.hpp"
#include "platform/platform.hpp"

namespace brimhale::platform::gtk {

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(const WindowOptions& options, GtkWidget* window);

  [[nodiscard]] std::string label() const override { return label_; }
  [[nodiscard]] std::string title() const override;
  [[nodiscard]] bool is_maximized() const override;
  [[nodiscard]] bool is_minimized() const override;
  [[nodiscard]] bool is_fullscreen() const override;
  [[nodiscard]] bool is_focused() const override;
  [[nodiscard]] bool is_decorated() const override;
  [[nodiscard]] bool is_resizable() const override;
  [[nodiscard]] bool is_visible() const override;
  [[nodiscard]] bool is_enabled() const override;
  [[nodiscard]] bool is_maximizable() const override { return maximizable_; }
  [[nodiscard]] bool is_minimizable() const override { return minimizable_; }
  [[nodiscard]] bool is_closable() const override;
  [[nodiscard]] bool is_always_on_top() const override;
  [[nodiscard]] double scale_factor() const override;
  [[nodiscard]] Size inner_size() const override;
  [[nodiscard]] Size outer_size() const override;
  [[nodiscard]] Position inner_position() const override;
  [[nodiscard]] Position outer_position() const override;
  [[nodiscard]] std::optional<Theme> theme() const override;

  [[nodiscard]] GtkWindow* native() const { return GTK_WINDOW(widget_); }

 private:
  [[nodiscard]] GdkWindowState state() const;

  std::string label_;
  GtkWidget* widget_;  // owned by GTK's toplevel list until destroyed
  bool maximizable_;
  bool minimizable_;
};

// The bridge extension, which WebKit loads into every web process of the
// run, and the folder it is in (empty when it is missing).
std::string bridge_extension_directory();
inline constexpr const char* kBridgeExtensionFile = "libbrimhale-bridge-extension.so";

// Builds the webview of one window: storage, the injected page script and
// the message channel. Returns the view, owned by its container.
Result<WebKitWebView*> create_web_view(WebKitWebContext* context, const WebViewOptions& options,
                                       MessageHandler on_message);

#ifdef BRIMHALE_AUTOMATION
// Test builds only (gtk.automation.cpp): whether the driver started this run,
// automation on the run's context, and the view its session is given.
void note_automation_arguments(int argc, char** argv);
bool automation_mode();
void allow_automation(WebKitWebContext* context);
void offer_to_automation(WebKitWebView* view);
#else
constexpr bool automation_mode() {
  return false;
}
#endif

// Answers requests on one private scheme from handler.
void register_scheme_on(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);

}  // namespace brimhale::platform::gtk
