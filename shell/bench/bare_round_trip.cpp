/*
 * Opens a bare WebKitGTK window that serves one fixed page from the "barebench" scheme, injects a
 * page script, and answers every message on one channel with the same JSON text, recording when
 * each message arrived. Both callbacks share one State through its address: serve hands out the
 * page, and on_message records arrival times and stops the main loop. bare_round_trip builds the
 * data manager, context, script and handler, then blocks in gtk_main until on_message quits. It
 * disconnects the handler and destroys the window before returning the arrival times, or returns
 * an empty list if GTK cannot start.
 */
#include "bare_round_trip.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk.handles.hpp"

namespace brimhale::bench {
namespace {

using brimhale::platform::gtk::adopt;

// Lives on bare_round_trip's stack, so no callback may run once that function has returned.
struct State {
  std::string_view page;
  // The loop ends only when the arrival count equals this exactly; after a push the count is at
  // least 1, so 0 never ends it.
  std::size_t wanted = 0;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
};

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<State*>(data);
  // The stream reads page's bytes in place with no destroy function, so page_html must outlive the
  // view.
  auto stream =
      adopt(g_memory_input_stream_new_from_data(state->page.data(), static_cast<gssize>(state->page.size()), nullptr));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(state->page.size()), "text/html");
}

// Reads nothing of the message: the floor is the channel itself. The
// answer goes as a text, as the shell's do.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<State*>(data);
  state->arrivals.push_back(std::chrono::steady_clock::now());
  auto answer = adopt(jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"value":"Brimhale OS"})"));
  webkit_script_message_reply_return_value(reply, answer.get());
  // The reply goes out before quitting, so the last call still gets its answer.
  if (state->arrivals.size() == state->wanted) gtk_main_quit();
  return TRUE;
}

}  // namespace

std::vector<std::chrono::steady_clock::time_point> bare_round_trip(std::string_view page_html,
                                                                   const std::string& page_script,
                                                                   const std::string& channel_name,
                                                                   std::size_t messages,
                                                                   const std::string& data_directory) {
  // Whichever run comes first starts the toolkit.
  if (gtk_init_check(nullptr, nullptr) == FALSE) return {};
  State state{page_html, messages, {}};
  // For "/tmp/run", the profile goes to "/tmp/run/data" and "/tmp/run/cache".
  const std::string data = data_directory + "/data";
  const std::string cache = data_directory + "/cache";
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                       cache.c_str(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_register_uri_scheme(context.get(), "barebench", serve, &state, nullptr);
  auto content = adopt(webkit_user_content_manager_new());
  WebKitUserScript* script = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), channel_name.c_str(), nullptr);
  // The detailed signal name limits on_message to this one channel.
  const std::string signal = "script-message-with-reply-received::" + channel_name;
  g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_message), &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "barebench://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  // Disconnected before state leaves scope, so any late message cannot reach a dead pointer.
  g_signal_handlers_disconnect_by_data(content.get(), &state);
  gtk_widget_destroy(window);
  return std::move(state.arrivals);
}

}  // namespace brimhale::bench
