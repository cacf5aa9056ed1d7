// The GTK event loop, the windows it owns and hand-over to the main thread.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/failure.hpp"
#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform {
namespace gtk {
namespace {

using Task = std::function<void()>;

gboolean run_posted_task(gpointer data) {
  // Any exception from the task ends the process with the failure report instead of escaping into
  // GLib's C code.
  guarded([data] { (*static_cast<Task*>(data))(); });
  // Returning G_SOURCE_REMOVE makes each posted task run once.
  return G_SOURCE_REMOVE;
}

void free_posted_task(gpointer data) {
  // GLib calls this once the source is removed, after the task has run or when it is removed
  // unrun; the temporary unique_ptr deletes the Task.
  std::unique_ptr<Task>{static_cast<Task*>(data)};
}

extern "C" char** environ;

std::optional<std::filesystem::path> executable_folder_of_process() {
  std::error_code error;
  // /proc/self/exe is a link to this executable's file, so there is no need to rely on argv[0].
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !path.has_parent_path()) return std::nullopt;
  return path.parent_path();
}

std::vector<std::string> arguments_of_process() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // cmdline is a list of arguments, each ending in NUL. "prog\0-a\0x\0" gives "prog", "-a", "x";
  // the last NUL moves start to the size, so no empty argument is added.
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // Drops the program's own name and keeps only the arguments.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

// Beside the executable in a build folder, under the prefix's lib/ once
// installed; nowhere that the user's own files are.
std::string bridge_extension_directory() {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto found = executable_folder_of_process();
  if (!found) return {};
  const fs::path& folder = *found;
  // For an executable in /opt/b/bin this tries /opt/b/bin/lib/brimhale-os/web-extensions, then
  // /opt/b/lib/brimhale-os/web-extensions.
  for (const fs::path& candidate :
       {folder / "lib/brimhale-os/web-extensions", folder.parent_path() / "lib/brimhale-os/web-extensions"}) {
    if (fs::is_regular_file(candidate / kBridgeExtensionFile, error)) return candidate.string();
  }
  return {};
}

namespace {

// The webview's folders hold the sign-in tokens: the user's alone, also
// what an earlier run left with wider modes.
void keep_private(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Errors are collected and not checked. A folder that cannot be made is left for the loop below,
  // whose iterator then fails and reads nothing.
  fs::create_directories(folder, error);
  ::chmod(folder.c_str(), 0700);
  // skip_permission_denied together with the error code means no entry can throw; the first error
  // ends the walk.
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Links are skipped, so chmod never acts on a file outside the folder that a link points to.
    if (it->is_symlink(error)) continue;
    ::chmod(it->path().c_str(), it->is_directory(error) ? 0700 : 0600);
  }
}

int spawn(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  // posix_spawn wants a null-terminated char* array. The strings stay owned by argv, which
  // outlives the call.
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: the program outlives us and whatever waits on our group.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // It gets nothing of ours to hold open: no sockets, pipes or files, and
  // not our standard streams, whose readers would wait on it after we end.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // Every descriptor from 3 upward is closed in the child, after 0 to 2 have been pointed at
  // /dev/null.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  pid_t pid = 0;
  // pointers[0] is used as a path and PATH is not searched. The result is an errno value, 0 on
  // success, and not -1.
  const int error = posix_spawn(&pid, pointers[0], &files, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return error;
}

GObjectPtr<GdkPixbuf> pixbuf_from(const Icon& icon) {
  // The pixels are static data of the executable: no copy, nothing to free.
  return adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr,
                                        nullptr));
}

class GtkPlatform final : public Platform {
 public:
  GtkPlatform() : main_thread_(std::this_thread::get_id()) {}

  void register_scheme(const std::string& scheme, SchemeHandler handler) override {
    // Only schemes held here when the first window is opened reach the web context; web_context
    // empties this map afterwards.
    schemes_.insert_or_assign(scheme, std::move(handler));
  }

  Result<Window*> open_window(const WindowOptions& options, const WebViewOptions& webview,
                              MessageHandler on_message) override {
    // Labels are keys in windows_ and views_, so a second window with a live label is refused
    // before anything is built.
    if (windows_.contains(options.label)) return Failure{"a window labelled \"" + options.label + "\" is already open"};
    // The first window's webview options decide the shared context's storage folders and extension
    // data; later windows do not change them.
    WebKitWebContext* context = web_context(webview);

    auto view = create_web_view(context, webview, std::move(on_message));
    if (!view) return Failure{view.error()};
#ifdef BRIMHALE_AUTOMATION
    if (automation_mode()) offer_to_automation(view.value());
#endif

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(options.width), static_cast<int>(options.height));
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_deletable(window, options.closable);
    gtk_window_set_accept_focus(window, options.focus);
    if (options.icon) {
      auto pixbuf = pixbuf_from(*options.icon);
      // The window keeps its own reference to the icon, so the handle may drop ours when it goes
      // out of scope.
      gtk_window_set_icon(window, pixbuf.get());
    }
    if (options.maximized) gtk_window_maximize(window);
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view.value()));

    auto record = std::make_unique<GtkShellWindow>(options, widget);
    Window* opened = record.get();
    windows_.emplace(options.label, std::move(record));
    views_.insert_or_assign(options.label, view.value());
    // The label is stored on the widget because on_destroy only gets the widget; GLib frees the
    // copy with g_free when the widget goes away.
    g_object_set_data_full(G_OBJECT(widget), "brimhale-label", g_strdup(options.label.c_str()), g_free);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);

    // Loading starts before the window is shown, and a window opened invisible loads all the same.
    webkit_web_view_load_uri(view.value(), webview.start_url.c_str());
    if (options.visible) {
      gtk_widget_show_all(widget);
      if (options.focus) gtk_window_present(window);
    }
    return opened;
  }

  [[nodiscard]] Window* window(std::string_view label) const override {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  [[nodiscard]] std::vector<std::string> window_labels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
  }

  int run(std::function<void()> on_ready) override {
    // Posted before gtk_main, so on_ready runs as the first idle task of the loop on this thread.
    post_to_main(std::move(on_ready));
    running_ = true;
    gtk_main();
    running_ = false;
    return exit_code_;
  }

  // Called before run or after run has ended, this only records the code; the loop is quit only
  // while gtk_main is running.
  void exit(int code) override {
    exit_code_ = code;
    if (running_) gtk_main_quit();
  }

  void evaluate_script(std::string_view window_label, const std::string& script) override {
    auto found = views_.find(window_label);
    if (found == views_.end()) return;
    // Fire and forget: no callback, so the script's result and any error are never seen. An
    // unknown label does nothing.
    webkit_web_view_evaluate_javascript(found->second, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  Status start_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string&) override {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int error = spawn(argv);
    // A file that is no executable format of this system goes to the shell,
    // as execvp would do.
    if (error == ENOEXEC) {
      // The retry runs ["/bin/sh", program, args...], so the shell reads the file as a script.
      argv.insert(argv.begin(), "/bin/sh");
      error = spawn(argv);
    }
    if (error != 0) return Failure{"cannot start " + program + ": " + std::strerror(error)};
    return success();
  }

  [[nodiscard]] std::optional<std::filesystem::path> executable_folder() const override {
    return executable_folder_of_process();
  }
  [[nodiscard]] std::vector<std::string> own_arguments() const override {
    return arguments_of_process();
  }

  void exit_process(int code) override {
    std::fflush(nullptr);
    // _Exit skips atexit handlers and destructors, so streams are flushed first by hand.
    std::_Exit(code);
  }

  void post_to_main(std::function<void()> task) override {
    auto owned = std::make_unique<Task>(std::move(task));
    // Ownership passes to GLib. free_posted_task is the source's destroy notify, so the Task is
    // freed whether or not it ran.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, owned.release(), free_posted_task);
  }

  [[nodiscard]] std::string channel_script(std::string_view channel_name) const override {
    // The bridge extension has put the function on the top frame's window
    // (only there, and only on our pages); the page script takes it off, so
    // that what it hands on is the only way to it. Calls and answers cross
    // as texts.
    const std::string name = nlohmann::json(std::string(channel_name)).dump();
    // The expression is null when no native function is on the window, for example on a page of
    // another origin or when the bridge extension was not found. Otherwise it yields a function
    // that sends JSON text and parses the answer.
    return "((native) => typeof native === \"function\""
           " ? (message) => native(JSON.stringify(message)).then((answer) => JSON.parse(answer)) : null)"
           "((() => { const native = window[" +
           name + "]; delete window[" + name + "]; return native; })())";
  }
  [[nodiscard]] bool on_main_thread() const override {
    // The main thread is the thread that constructed the platform, which create_platform runs on
    // the thread that calls gtk_init_check.
    return std::this_thread::get_id() == main_thread_;
  }

 private:
  static void on_destroy(GtkWidget* widget, gpointer data) {
    guarded([&] {
      auto* self = static_cast<GtkPlatform*>(data);
      const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "brimhale-label"));
      if (label != nullptr) {
        // Both maps are cleared by label, so views_ never keeps a pointer to a destroyed view.
        self->windows_.erase(std::string(label));
        self->views_.erase(std::string(label));
      }
      // The loop ends with status 0 when the last window closes.
      if (self->windows_.empty()) self->exit(0);
    });
  }

  // One context for the whole run: storage and schemes are per context.
  WebKitWebContext* web_context(const WebViewOptions& webview) {
    if (context_) return context_.get();
    // Runs only once, before the context exists, so what an earlier run left behind is narrowed
    // too.
    keep_private(webview.data_directory);
    keep_private(webview.cache_directory);
    auto data =
        adopt(webkit_website_data_manager_new("base-data-directory", webview.data_directory.c_str(),
                                              "base-cache-directory", webview.cache_directory.c_str(), nullptr));
    // The context takes its own reference to the data manager, which is why the local handle may
    // release ours.
    context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    if (const auto extensions = bridge_extension_directory(); !extensions.empty()) {
      webkit_web_context_set_web_extensions_directory(context_.get(), extensions.c_str());
      // The extension is started with our origin and the channel's name.
      webkit_web_context_set_web_extensions_initialization_user_data(
          context_.get(), g_variant_new("(ss)", webview.page_script_origin.c_str(), webview.channel_name.c_str()));
    } else {
      std::fprintf(stderr, "webview: %s was not found beside the executable; pages get no command channel\n",
                   kBridgeExtensionFile);
    }
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    for (auto& [scheme, handler] : schemes_) {
      // Each handler is moved out, so the map is emptied right after this loop.
      register_scheme_on(context_.get(), scheme, std::move(handler));
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
    schemes_.clear();
#ifdef BRIMHALE_AUTOMATION
    if (automation_mode()) allow_automation(context_.get());
#endif
    return context_.get();
  }

  std::thread::id main_thread_;
  std::map<std::string, SchemeHandler> schemes_;
  GObjectPtr<WebKitWebContext> context_;
  std::map<std::string, std::unique_ptr<GtkShellWindow>, std::less<>> windows_;
  std::map<std::string, WebKitWebView*, std::less<>> views_;  // owned by their windows
  int exit_code_ = 0;
  bool running_ = false;
};

}  // namespace
}  // namespace gtk

Result<std::unique_ptr<Platform>> create_platform() {
  // With no arguments, GTK does not see the process's command line.
  if (gtk_init_check(nullptr, nullptr) == FALSE)
    return Failure{"cannot open a display: the window toolkit failed to start"};
  set_thread_label("main");
  // What the webview writes (storage, cache, cookies) is for the user alone.
  ::umask(077);
  return std::unique_ptr<Platform>(std::make_unique<gtk::GtkPlatform>());
}

}  // namespace brimhale::platform
