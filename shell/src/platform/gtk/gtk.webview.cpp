// The webview of a window: the injected page script, the script-message
// channel whose messages are answered through a reply promise, and the
// rule that keeps the top frame on our own origin.
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/failure.hpp"
#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

class GtkReply final : public Reply {
 public:
  GtkReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}
  ~GtkReply() override { webkit_script_message_reply_unref(reply_); }
  GtkReply(const GtkReply&) = delete;
  GtkReply& operator=(const GtkReply&) = delete;

  // The answer goes as its text: the relay writes it into the page's event
  // as it is, so it is neither parsed here nor copied field by field.
  void send(const std::string& json) override {
    if (sent_) return;
    sent_ = true;
    auto value = adopt(jsc_value_new_string(context_.get(), json.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool sent_ = false;
};

struct Channel {
  MessageHandler handler;
  WebKitWebView* view = nullptr;  // not owned: the view owns the manager that owns us
};

void free_channel(gpointer data, GClosure*) {
  std::unique_ptr<Channel>{static_cast<Channel*>(data)};
}

// The reply-carrying signal hands the posted value itself.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  guarded([&] {
    auto* channel = static_cast<Channel*>(data);
    // The relay posts each call as its JSON text.
    GCharPtr json(jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0));
    const gchar* uri = channel->view ? webkit_web_view_get_uri(channel->view) : nullptr;
    ScriptMessage message{json ? std::string(json.get()) : std::string("null"), uri ? std::string(uri) : std::string()};
    channel->handler(std::move(message), std::make_unique<GtkReply>(reply, jsc_value_get_context(value)));
  });
  return TRUE;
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

// Runs in the channel's own world, in the top frame of our pages only: it
// hands the page's calls to the handler and the answers back. Only texts
// cross between the worlds.
std::string relay_script(std::string_view channel_name) {
  const auto quoted = [](const std::string& text) { return nlohmann::json(text).dump(); };
  return "(() => {\n  \"use strict\";\n  const handler = window.webkit.messageHandlers[" +
         quoted(std::string(channel_name)) + "];\n  const request = " + quoted(request_event(channel_name)) +
         ";\n  const answer = " + quoted(answer_event(channel_name)) + ";\n" + R"JS(
  // One event object, set up again for each answer (see the page's side).
  const outgoing = document.createEvent("CustomEvent");
  let sending = false;
  const send = (detail) => {
    if (sending) {
      document.dispatchEvent(new CustomEvent(answer, { detail }));
      return;
    }
    sending = true;
    try {
      outgoing.initCustomEvent(answer, false, false, detail);
      document.dispatchEvent(outgoing);
    } finally {
      sending = false;
    }
  };
  // The page's channel writes each call as {"id":<n>,"message":<call>}: the
  // call's text is cut out of it as it is; any other text is read in full.
  const framed = /^\{"id":(\d{1,15}),"message":/;
  document.addEventListener(request, (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    let id;
    let text;
    const head = framed.exec(detail);
    if (head !== null && detail.endsWith("}")) {
      id = Number(head[1]);
      text = detail.slice(head[0].length, -1);
    } else {
      let call;
      try { call = JSON.parse(detail); } catch { return; }
      if (!call || typeof call.id !== "number") return;
      id = call.id;
      text = JSON.stringify(call.message);
    }
    // Texts both ways: the call as the shell reads it, and the shell's
    // answer (a JSON text) set into the reply as it is.
    handler.postMessage(text).then(
      (value) => send(typeof value === "string" ? '{"id":' + id + ',"value":' + value + "}" : JSON.stringify({ id, value })),
      (error) => send(JSON.stringify({ id, failure: String(error && error.message ? error.message : error) })));
  });
})();
)JS";
}

bool is_own(std::string_view uri, std::string_view origin) {
  return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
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
      if (uri && !is_own(uri, origin)) hand_over(uri);
      handled = TRUE;
      return;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) == FALSE) return;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string_view text = uri ? uri : "";
    if (is_own(text, origin) || text.starts_with("about:")) return;
    webkit_policy_decision_ignore(decision);
    hand_over(std::string(text));
    handled = TRUE;
  });
  return handled;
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
  // The handler exists only in its own world, where nothing but the relay
  // runs: no frame's script, ours or another's, can post to it directly.
  const std::string relay = relay_script(options.channel_name);
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> relay_user_script(
      webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld,
                                       options.page_script_origin.empty() ? nullptr : allowed, nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(manager.get(), relay_user_script.get());

  if (webkit_user_content_manager_register_script_message_handler_with_reply(
          manager.get(), options.channel_name.c_str(), kBridgeWorld) == FALSE)
    return Failure{"the script-message channel \"" + options.channel_name + "\" cannot be registered"};

  auto channel = std::make_unique<Channel>(Channel{std::move(on_message_handler)});
  Channel* channel_ref = channel.get();
  std::string signal = "script-message-with-reply-received::" + options.channel_name;
  g_signal_connect_data(manager.get(), signal.c_str(), G_CALLBACK(on_message), channel.release(), free_channel,
                        GConnectFlags{});

  // Only a test build's automation run marks its view for the driver.
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager.get(),
                                   "is-controlled-by-automation", automation_mode() ? TRUE : FALSE, nullptr));
  channel_ref->view = view;
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  if (!options.page_script_origin.empty()) {
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                          new Navigation{options.page_script_origin}, free_navigation, GConnectFlags{});
  }
  return view;
}

}  // namespace brimhale::platform::gtk
