// Test builds only (BRIMHALE_AUTOMATION): a WebDriver session may drive the
// main window's view. Started with the driver's automation argument, the
// shell allows automation on its one web context and answers the driver's
// request for a browsing context with that view; nothing else changes.
#include <cstring>

#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

// The argument the session asks the driver to start the browser with (the
// driver itself adds none).
constexpr const char* kAutomationArgument = "--automation";
constexpr const char* kBrowserName = "brimhale-os";

bool requested = false;

// The view of the first window; cleared by GLib when the view goes away.
WebKitWebView* main_view = nullptr;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  // One window, one view: every browsing context the driver asks for is it.
  return main_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kBrowserName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

void note_automation_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kAutomationArgument) == 0) requested = true;
  }
}

bool automation_mode() {
  return requested;
}

void allow_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

void offer_to_automation(WebKitWebView* view) {
  if (main_view != nullptr) return;
  main_view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&main_view));
}

}  // namespace brimhale::platform::gtk
