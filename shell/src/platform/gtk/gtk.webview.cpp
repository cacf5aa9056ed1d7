// The webview of a window: the injected page script, the channel of calls
// that the bridge extension sends from the top frame, each answered by its
// reply, and the rule that keeps the top frame on our own origin.
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/own_origin.hpp"
#include "platform/failure.hpp"
#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

// The answer goes back as the reply to the call's message, as its text.
class GtkReply final : public Reply {
 public:
  explicit GtkReply(WebKitUserMessage* message) : message_(retain(message)) {}
  GtkReply(const GtkReply&) = delete;
  GtkReply& operator=(const GtkReply&) = delete;

  void send(const std::string& json) override {
    if (sent_) return;
    sent_ = true;
    webkit_user_message_send_reply(message_.get(), webkit_user_message_new(webkit_user_message_get_name(message_.get()),
                                                                           g_variant_new_string(json.c_str())));
  }

 private:
  GObjectPtr<WebKitUserMessage> message_;
  bool sent_ = false;
};

struct Channel {
  std::string name;
  MessageHandler handler;
};

void free_channel(gpointer data, GClosure*) {
  std::unique_ptr<Channel>{static_cast<Channel*>(data)};
}

// Only the bridge extension sends messages, and only from the top frame of
// our own pages: each is one call, as its JSON text.
gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  gboolean handled = FALSE;
  guarded([&] {
    auto* channel = static_cast<Channel*>(data);
    if (channel->name != webkit_user_message_get_name(message)) return;
    handled = TRUE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    ScriptMessage call{g_variant_get_string(parameters, nullptr), uri ? std::string(uri) : std::string()};
    channel->handler(std::move(call), std::make_unique<GtkReply>(message));
  });
  return handled;
}

// A dead web process leaves a blank window: say so and load the page again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  guarded([&] {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "it crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it exceeded its memory limit"
                                                                           : "it was ended";
    std::fprintf(stderr, "webview: the web process ended (%s); reloading the page\n", why);
    webkit_web_view_reload(view);
  });
}

bool goes_to_browser(std::string_view uri) {
  return uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
}

// The top frame never leaves our origin: a web address goes to the user's
// browser instead; anything else (files, data, other schemes) is refused.
void hand_over(const std::string& uri) {
  if (!goes_to_browser(uri)) {
    std::fprintf(stderr, "webview: refused to leave the app for %s\n", uri.substr(0, 200).c_str());
    return;
  }
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error) == FALSE) {
    std::fprintf(stderr, "webview: cannot open %s in the browser: %s\n", uri.substr(0, 200).c_str(),
                 error ? error->message : "unknown error");
  }
  if (error) g_error_free(error);
}

struct Navigation {
  std::string origin;
};

void free_navigation(gpointer data, GClosure*) {
  std::unique_ptr<Navigation>{static_cast<Navigation*>(data)};
}

const gchar* request_uri(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// A navigation's policy is asked before its request in any frame, without
// saying which; the response's says whether it is the top frame's page,
// so that frames inside our page may still load.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  gboolean handled = FALSE;
  guarded([&] {
    const auto& origin = static_cast<Navigation*>(data)->origin;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      const gchar* uri = request_uri(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      webkit_policy_decision_ignore(decision);
      if (uri && !is_own_origin(uri, origin)) hand_over(uri);
      handled = TRUE;
      return;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      // An about: page has no response to be asked about below, and this
      // question does not say which frame it is for; no frame of ours
      // needs one but a frame's srcdoc, so the top frame never gets one.
      const gchar* uri = request_uri(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const std::string_view text = uri ? uri : "";
      if (!text.starts_with("about:") || text == "about:srcdoc") return;
      webkit_policy_decision_ignore(decision);
      hand_over(std::string(text));
      handled = TRUE;
      return;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) == FALSE) return;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string_view text = uri ? uri : "";
    if (is_own_origin(text, origin)) return;
    webkit_policy_decision_ignore(decision);
    hand_over(std::string(text));
    handled = TRUE;
  });
  return handled;
}

// A top-frame load that fails before any answer (no server, a TLS failure)
// never reaches the policy check above: unhandled, WebKit would put its
// error page in place of ours. One that would have left our origin goes to
// the browser as a refused one does, and the window keeps what it showed.
// A load we stopped ourselves ends here too, as cancelled or interrupted.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer data) {
  gboolean handled = FALSE;
  guarded([&] {
    const auto& origin = static_cast<Navigation*>(data)->origin;
    const std::string_view uri = failing_uri ? failing_uri : "";
    if (is_own_origin(uri, origin)) return;
    handled = TRUE;
    const bool ours =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (!ours) hand_over(std::string(uri));
  });
  return handled;
}

// The first commit is the first page; each later one replaces a page.
struct PageWatch {
  std::function<void()> on_page_replaced;
  bool first = true;
};

void free_page_watch(gpointer data, GClosure*) {
  std::unique_ptr<PageWatch>{static_cast<PageWatch*>(data)};
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  guarded([&] {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* watch = static_cast<PageWatch*>(data);
    if (std::exchange(watch->first, false)) return;
    watch->on_page_replaced();
  });
}

}  // namespace

Result<WebKitWebView*> create_web_view(WebKitWebContext* context, const WebViewOptions& options,
                                       MessageHandler on_message_handler) {
  auto manager = adopt(webkit_user_content_manager_new());
  // Pages from elsewhere never see the script, and with it the run's key.
  const std::string pattern = options.page_script_origin + "/*";
  const gchar* allowed[] = {pattern.c_str(), nullptr};
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new(options.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                             options.page_script_origin.empty() ? nullptr : allowed, nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(manager.get(), script.get());

  // Only a test build's automation run marks its view for the driver.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager.get(),
                                   "is-controlled-by-automation", automation_mode() ? TRUE : FALSE, nullptr));
  g_signal_connect_data(view, "user-message-received", G_CALLBACK(on_user_message),
                        new Channel{options.channel_name, std::move(on_message_handler)}, free_channel,
                        GConnectFlags{});
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  if (options.on_page_replaced) {
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new PageWatch{options.on_page_replaced},
                          free_page_watch, GConnectFlags{});
  }
  if (!options.page_script_origin.empty()) {
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                          new Navigation{options.page_script_origin}, free_navigation, GConnectFlags{});
    g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), new Navigation{options.page_script_origin},
                          free_navigation, GConnectFlags{});
  }
  return view;
}

}  // namespace brimhale::platform::gtk
