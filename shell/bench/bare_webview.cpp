// The yardstick: one GTK window with one webview loading the same page from
// a plain custom scheme, the files read from a folder into memory at start
// and served as they are. It opens at the root as ours does, so the console's
// router shows the same sign-in page; any path that names no file is
// answered with the start page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/gtk/gtk.handles.hpp"

namespace {

using brimhale::platform::gtk::adopt;

std::map<std::string, std::string> files;

const char* type_of(const std::string& path) {
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  auto found = files.find(path);
  if (found == files.end()) found = files.find("/index.html");
  const char* type = type_of(path);
  auto stream = adopt(
      g_memory_input_stream_new_from_data(found->second.data(), static_cast<gssize>(found->second.size()), nullptr));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(found->second.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    g_printerr("usage: bare-webview <page folder> <data folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string key = "/";
    key += entry.path().lexically_relative(root).generic_string();
    files[key] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  gtk_init(&argc, &argv);
  std::string data = std::string(argv[2]) + "/data";
  std::string cache = std::string(argv[2]) + "/cache";
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                       cache.c_str(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_register_uri_scheme(context.get(), "bench", serve, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
