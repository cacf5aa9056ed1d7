#pragma once
// The platform layer: one native window per label hosting one webview, the
// event loop on the main thread, hand-over to the main thread, the private
// URI scheme and the script-message channel. Nothing here depends on a
// toolkit header; each backend fills these interfaces in its own folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_buffer.hpp"
#include "core/result.hpp"

namespace brimhale::platform {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum class Theme { Light, Dark };

struct Icon {
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, not copied
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct WindowOptions {
  std::string label;
  std::string title;
  std::uint32_t width = 800;  // logical pixels, the restored size
  std::uint32_t height = 600;
  bool maximized = false;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::optional<Icon> icon;
};

// What the page's requests on the private scheme are answered with.
struct SchemeResponse {
  ByteBuffer body;  // handed to the webview as it is
  std::string content_type;
};
// Called on the main thread with the request's path (as sent, before any
// decoding); nothing means "not found".
using SchemeHandler = std::function<std::optional<SchemeResponse>(std::string_view path)>;

// One message posted by the page on the script-message channel.
struct ScriptMessage {
  std::string json;      // the posted value, serialised
  std::string page_uri;  // the top-level document's URI when it arrived
};

// The answer slot of one message. Answer at most once, on the main thread;
// destroying it unanswered leaves the page without an answer.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void send(const std::string& json) = 0;
};

using MessageHandler = std::function<void(ScriptMessage, std::unique_ptr<Reply>)>;

struct WebViewOptions {
  std::string scheme;              // private scheme serving the page, e.g. "brimhale"
  std::string start_url;           // e.g. "brimhale://localhost/index.html"
  std::string page_script;         // injected into the top frame before any page script
  std::string page_script_origin;  // ...of pages from this origin only; empty: every page.
                                   // The top frame stays on it: any other address the
                                   // top frame is sent to opens in the user's browser.
  std::string channel_name;        // name of the script-message channel
  std::string data_directory;      // persistent storage (local storage, IndexedDB)
  std::string cache_directory;
  // Main thread, each time the top frame has put a new document in place of
  // the one it showed (a reload, a page of ours loaded, the page loaded
  // again after its web process died); not for the first page.
  std::function<void()> on_page_replaced{};
};

// Read-only state of an open window, answered on the main thread.
class Window {
 public:
  virtual ~Window() = default;
  [[nodiscard]] virtual std::string label() const = 0;
  [[nodiscard]] virtual std::string title() const = 0;
  [[nodiscard]] virtual bool is_maximized() const = 0;
  [[nodiscard]] virtual bool is_minimized() const = 0;
  [[nodiscard]] virtual bool is_fullscreen() const = 0;
  [[nodiscard]] virtual bool is_focused() const = 0;
  [[nodiscard]] virtual bool is_decorated() const = 0;
  [[nodiscard]] virtual bool is_resizable() const = 0;
  [[nodiscard]] virtual bool is_visible() const = 0;
  [[nodiscard]] virtual bool is_enabled() const = 0;
  [[nodiscard]] virtual bool is_maximizable() const = 0;
  [[nodiscard]] virtual bool is_minimizable() const = 0;
  [[nodiscard]] virtual bool is_closable() const = 0;
  [[nodiscard]] virtual bool is_always_on_top() const = 0;
  [[nodiscard]] virtual double scale_factor() const = 0;
  // Physical pixels.
  [[nodiscard]] virtual Size inner_size() const = 0;
  [[nodiscard]] virtual Size outer_size() const = 0;
  [[nodiscard]] virtual Position inner_position() const = 0;
  [[nodiscard]] virtual Position outer_position() const = 0;
  [[nodiscard]] virtual std::optional<Theme> theme() const = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Must be called before the first window opens.
  virtual void register_scheme(const std::string& scheme, SchemeHandler handler) = 0;

  // Opens a window with its webview loading options.start_url.
  virtual Result<Window*> open_window(const WindowOptions& window, const WebViewOptions& webview,
                                      MessageHandler on_message) = 0;
  [[nodiscard]] virtual Window* window(std::string_view label) const = 0;
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;

  // Runs the loop; on_ready runs once inside it. Returns the exit code that
  // was asked for (0 once the last window has closed).
  virtual int run(std::function<void()> on_ready) = 0;
  virtual void exit(int code) = 0;

  // A script expression that, in the top frame of a page of a webview
  // opened with this channel name, evaluates to a function that posts one
  // message to the shell and returns a promise of its answer (the
  // MessageHandler's reply, parsed; it stays pending when none is sent).
  // No other frame, and no page from elsewhere, can reach the channel.
  [[nodiscard]] virtual std::string channel_script(std::string_view channel_name) const = 0;

  // Main thread: runs a script in the top frame of the webview of that
  // window, in the page's own world; nothing when no such window is open.
  virtual void evaluate_script(std::string_view window_label, const std::string& script) = 0;

  // Starts a program with these arguments (the program path not among
  // them) without waiting for it; the Windows backend hands
  // `windows_command_line` to the shell's "open" verb instead.
  virtual Status start_program(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& windows_command_line) = 0;

  // The running program as the system sees it: the folder of its executable
  // (nothing when that cannot be told) and the arguments it was started
  // with, without the program path.
  [[nodiscard]] virtual std::optional<std::filesystem::path> executable_folder() const = 0;
  [[nodiscard]] virtual std::vector<std::string> own_arguments() const = 0;

  // Ends the process at once with this status, from any thread, without
  // running the loop again.
  virtual void exit_process(int code) = 0;

  // Safe from any thread: runs task on the main thread soon.
  virtual void post_to_main(std::function<void()> task) = 0;
  [[nodiscard]] virtual bool on_main_thread() const = 0;
};

// Creates the event loop on the calling thread, which becomes the main
// thread. Fails where no display can be opened.
Result<std::unique_ptr<Platform>> create_platform();

// Runs task on the main thread and waits for its value. Must not be called
// on the main thread itself with the loop blocked.
template <class F>
auto run_on_main(Platform& platform, F task) -> decltype(task());

}  // namespace brimhale::platform

#include "platform/run_on_main.hpp"
