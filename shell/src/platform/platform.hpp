#pragma once
// The platform layer: one native window per label hosting one webview, the
// event loop on the main thread, hand-over to the main thread, the private
// URI scheme and the script-message channel. Nothing here depends on a
// toolkit header; each backend fills these interfaces in its own folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  std::vector<std::uint8_t> body;
  std::string contentType;
};
// Called on the main thread with the request's path (as sent, before any
// decoding); nothing means "not found".
using SchemeHandler = std::function<std::optional<SchemeResponse>(std::string_view path)>;

// One message posted by the page on the script-message channel.
struct ScriptMessage {
  std::string json;     // the posted value, serialised
  std::string pageUri;  // the top-level document's URI when it arrived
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
  std::string scheme;            // private scheme serving the page, e.g. "brimhale"
  std::string startUrl;          // e.g. "brimhale://localhost/index.html"
  std::string pageScript;        // injected into the top frame before any page script
  std::string pageScriptOrigin;  // ...of pages from this origin only; empty: every page
  std::string channelName;       // name of the script-message channel
  std::string dataDirectory;     // persistent storage (local storage, IndexedDB)
  std::string cacheDirectory;
};

// Read-only state of an open window, answered on the main thread.
class Window {
 public:
  virtual ~Window() = default;
  [[nodiscard]] virtual std::string label() const = 0;
  [[nodiscard]] virtual std::string title() const = 0;
  [[nodiscard]] virtual bool isMaximized() const = 0;
  [[nodiscard]] virtual bool isMinimized() const = 0;
  [[nodiscard]] virtual bool isFullscreen() const = 0;
  [[nodiscard]] virtual bool isFocused() const = 0;
  [[nodiscard]] virtual bool isDecorated() const = 0;
  [[nodiscard]] virtual bool isResizable() const = 0;
  [[nodiscard]] virtual bool isVisible() const = 0;
  [[nodiscard]] virtual bool isEnabled() const = 0;
  [[nodiscard]] virtual bool isMaximizable() const = 0;
  [[nodiscard]] virtual bool isMinimizable() const = 0;
  [[nodiscard]] virtual bool isClosable() const = 0;
  [[nodiscard]] virtual bool isAlwaysOnTop() const = 0;
  [[nodiscard]] virtual double scaleFactor() const = 0;
  // Physical pixels.
  [[nodiscard]] virtual Size innerSize() const = 0;
  [[nodiscard]] virtual Size outerSize() const = 0;
  [[nodiscard]] virtual Position innerPosition() const = 0;
  [[nodiscard]] virtual Position outerPosition() const = 0;
  [[nodiscard]] virtual std::optional<Theme> theme() const = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Must be called before the first window opens.
  virtual void registerScheme(const std::string& scheme, SchemeHandler handler) = 0;

  // Opens a window with its webview loading options.startUrl.
  virtual Result<Window*> openWindow(const WindowOptions& window, const WebViewOptions& webview,
                                     MessageHandler onMessage) = 0;
  [[nodiscard]] virtual Window* window(std::string_view label) const = 0;
  [[nodiscard]] virtual std::vector<std::string> windowLabels() const = 0;

  // Runs the loop; onReady runs once inside it. Returns the exit code that
  // was asked for (0 once the last window has closed).
  virtual int run(std::function<void()> onReady) = 0;
  virtual void exit(int code) = 0;

  // A script expression that, in a page of a webview opened with this
  // channel name, evaluates to a function that posts one message to the
  // shell and returns a promise of its answer (the MessageHandler's reply,
  // parsed), or to undefined where the page has no such channel.
  [[nodiscard]] virtual std::string channelScript(std::string_view channelName) const = 0;

  // Safe from any thread: runs task on the main thread soon.
  virtual void postToMain(std::function<void()> task) = 0;
  [[nodiscard]] virtual bool onMainThread() const = 0;
};

// Creates the event loop on the calling thread, which becomes the main
// thread. Fails where no display can be opened.
Result<std::unique_ptr<Platform>> createPlatform();

// Runs task on the main thread and waits for its value. Must not be called
// on the main thread itself with the loop blocked.
template <class F>
auto runOnMain(Platform& platform, F task) -> decltype(task());

}  // namespace brimhale::platform

#include "platform/run_on_main.hpp"
