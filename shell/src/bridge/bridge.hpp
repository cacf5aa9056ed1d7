#pragma once
// Receives the page's messages on the main thread, drops those without the
// run's key and runs the rest through the gate: a command that cannot block
// right there, one that may block on the worker pool. Every answer is sent
// on the main thread.
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "acl/access_control.hpp"
#include "bridge/bridge_key.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/worker_pool.hpp"
#include "platform/platform.hpp"

namespace brimhale::bridge {

// Largest call accepted from the page; anything larger is refused unread.
inline constexpr std::size_t kLargestCall = std::size_t{1} << 20;
// A dropped message is parsed for its name in the stderr line only up to this size.
inline constexpr std::size_t kLargestNamedDrop = 4096;
// At most this many lines about dropped messages per window; the rest are counted.
inline constexpr std::size_t kDroppedLinesPerWindow = 10;
inline constexpr std::chrono::seconds kDroppedLineWindow{10};

struct BridgeSettings {
  std::string local_origin;  // pages from here run in the local context
  std::string window_label;  // the window (and webview) whose channel this is
  std::size_t workers = 2;
};

class Bridge {
 public:
  Bridge(BridgeKey key, const AccessControlData& access, CommandRouter& router, platform::Platform& platform,
         BridgeSettings settings);

  // The handler to give the window's webview.
  platform::MessageHandler handler();
  void on_message(platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply);
  // The webview shows a new page: the calls of the one before are given up
  // and their answers dropped. Main thread.
  void page_replaced();

 private:
  Answer answer(const Call& call);
  void report_dropped(const std::string& line);

  BridgeKey key_;
  const AccessControlData& access_;
  CommandRouter& router_;
  platform::Platform& platform_;
  BridgeSettings settings_;
  std::string key_field_;  // the key as the page script's JSON carries it
  std::chrono::steady_clock::time_point window_start_{};
  std::size_t lines_in_window_ = 0;
  std::size_t suppressed_ = 0;
  std::stop_source page_;  // of the page the webview shows
  WorkerPool pool_;
};

}  // namespace brimhale::bridge
