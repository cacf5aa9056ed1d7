#pragma once
// Shared between the GTK backend's files; never included outside them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/gtk/gtk.handles.hpp"
#include "platform/platform.hpp"

namespace brimhale::platform::gtk {

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(const WindowOptions& options, GtkWidget* window);

  [[nodiscard]] std::string label() const override { return label_; }
  [[nodiscard]] std::string title() const override;
  [[nodiscard]] bool isMaximized() const override;
  [[nodiscard]] bool isMinimized() const override;
  [[nodiscard]] bool isFullscreen() const override;
  [[nodiscard]] bool isFocused() const override;
  [[nodiscard]] bool isDecorated() const override;
  [[nodiscard]] bool isResizable() const override;
  [[nodiscard]] bool isVisible() const override;
  [[nodiscard]] bool isEnabled() const override;
  [[nodiscard]] bool isMaximizable() const override { return maximizable_; }
  [[nodiscard]] bool isMinimizable() const override { return minimizable_; }
  [[nodiscard]] bool isClosable() const override;
  [[nodiscard]] bool isAlwaysOnTop() const override;
  [[nodiscard]] double scaleFactor() const override;
  [[nodiscard]] Size innerSize() const override;
  [[nodiscard]] Size outerSize() const override;
  [[nodiscard]] Position innerPosition() const override;
  [[nodiscard]] Position outerPosition() const override;
  [[nodiscard]] std::optional<Theme> theme() const override;

  [[nodiscard]] GtkWindow* native() const { return GTK_WINDOW(widget_); }

 private:
  [[nodiscard]] GdkWindowState state() const;

  std::string label_;
  GtkWidget* widget_;  // owned by GTK's toplevel list until destroyed
  bool maximizable_;
  bool minimizable_;
};

// Builds the webview of one window: storage, the injected page script and
// the message channel. Returns the view, owned by its container.
Result<WebKitWebView*> createWebView(WebKitWebContext* context, const WebViewOptions& options,
                                     MessageHandler onMessage);

// Answers requests on one private scheme from handler.
void registerSchemeOn(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);

}  // namespace brimhale::platform::gtk
