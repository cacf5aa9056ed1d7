// The webview of a window: the injected page script and the script-message
// channel whose messages are answered through a reply promise.
#include <cstdio>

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

  void send(const std::string& json) override {
    if (sent_) return;
    sent_ = true;
    auto value = adopt(jsc_value_new_from_json(context_.get(), json.c_str()));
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
    GCharPtr json(jsc_value_to_json(value, 0));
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

  if (webkit_user_content_manager_register_script_message_handler_with_reply(
          manager.get(), options.channel_name.c_str(), nullptr) == FALSE)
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
  return view;
}

}  // namespace brimhale::platform::gtk
