#pragma once
// Receives the page's messages on the main thread, drops those without the
// run's key and runs the rest through the gate: a command that cannot block
// right there, one that may block on the worker pool. Every answer is sent
// on the main thread.
#include <functional>
#include <string>

#include "acl/access_control.hpp"
#include "bridge/bridge_key.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/worker_pool.hpp"
#include "platform/platform.hpp"

namespace brimhale::bridge {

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

 private:
  Answer answer(const Call& call);

  BridgeKey key_;
  const AccessControlData& access_;
  CommandRouter& router_;
  platform::Platform& platform_;
  BridgeSettings settings_;
  WorkerPool pool_;
};

}  // namespace brimhale::bridge
