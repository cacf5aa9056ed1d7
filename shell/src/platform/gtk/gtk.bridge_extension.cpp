// Loaded by WebKit into each web process of the run: gives the top frame of
// a page of our own origin, and no other frame, the function through which
// the page script posts to the shell. A call goes straight from the page to
// the shell as a text and its answer comes back as one; a frame of another
// origin, a data: or sandboxed frame and a page from elsewhere never have
// the function, and a call made after the top frame has left our origin is
// not sent.
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <string_view>

#include "core/own_origin.hpp"

namespace {

struct Settings {
  std::string origin;   // e.g. "brimhale://localhost"
  std::string channel;  // the message name, and the name of the function on window
};

Settings& settings() {
  static Settings kept;
  return kept;
}

bool is_own(const char* uri) {
  const std::string_view text = uri ? uri : "";
  const auto& origin = settings().origin;
  if (origin.empty()) return true;  // a webview whose page script goes to every page
  return brimhale::is_own_origin(text, origin);
}

// The answer's text settles the promise; an unanswered call stays pending,
// as a call the shell drops must.
void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* resolve = static_cast<JSCValue*>(data);
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  GVariant* parameters = answer ? webkit_user_message_get_parameters(answer) : nullptr;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
    JSCValue* ignored =
        jsc_value_function_call(resolve, G_TYPE_STRING, g_variant_get_string(parameters, nullptr), G_TYPE_NONE);
    if (ignored) g_object_unref(ignored);
  }
  if (answer) g_object_unref(answer);
  g_object_unref(resolve);
}

// Whether the document the top frame shows is one of ours, as of the last
// time a document's window was set up there. The page's and the frame's
// addresses will not do: a top-frame navigation that the shell refused, or
// that failed, leaves both on where the page would have gone, while our
// document stays.
constexpr const char* kShowsOwnDocument = "brimhale-shows-own-document";

void note_top_document(WebKitWebPage* page, bool own) {
  g_object_set_data(G_OBJECT(page), kShowsOwnDocument, GINT_TO_POINTER(own ? 1 : 0));
}

bool shows_own_document(WebKitWebPage* page) {
  return g_object_get_data(G_OBJECT(page), kShowsOwnDocument) != nullptr;
}

// Sends one call; its answer resolves the call's promise.
void send_call(const char* text, JSCValue* resolve, gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);  // outlives the frames whose windows have the function
  if (!shows_own_document(page)) return;
  WebKitUserMessage* message =
      webkit_user_message_new(settings().channel.c_str(), g_variant_new_string(text ? text : ""));
  webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, g_object_ref(resolve));
}

// The function the page gets: a promise around the native call, made in
// the page's own script so that nothing is compiled or wrapped per call.
constexpr const char* kChannelMaker = "(send) => (text) => new Promise((resolve) => { send(text, resolve); })";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // A new document's window: here the frame's address is that document's.
  const bool own = is_own(webkit_frame_get_uri(frame));
  note_top_document(page, own);
  if (!own) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* send = jsc_value_new_function(context, nullptr, G_CALLBACK(send_call), page, nullptr, G_TYPE_NONE, 2,
                                          G_TYPE_STRING, JSC_TYPE_VALUE);
  JSCValue* maker = jsc_context_evaluate(context, kChannelMaker, -1);
  JSCValue* function = jsc_value_function_call(maker, JSC_TYPE_VALUE, send, G_TYPE_NONE);
  g_object_unref(maker);
  g_object_unref(send);
  // Configurable, so that the page script can take it off the window.
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, settings().channel.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE, function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                               const GVariant* user_data) {
  if (!user_data || !g_variant_is_of_type(const_cast<GVariant*>(user_data), G_VARIANT_TYPE("(ss)"))) return;
  const gchar* origin = nullptr;
  const gchar* channel = nullptr;
  g_variant_get(const_cast<GVariant*>(user_data), "(&s&s)", &origin, &channel);
  settings() = Settings{origin, channel};
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
