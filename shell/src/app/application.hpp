#pragma once
// The shell application: the context, the bridge key, the plug-ins and the
// setup hook, brought to life by run().
#include <functional>
#include <memory>
#include <vector>

#include "app/page_channels.hpp"
#include "app/plugin.hpp"
#include "app/plugin_store.hpp"
#include "app/resource_table.hpp"
#include "bridge/bridge_key.hpp"
#include "context/generated_context.hpp"
#include "core/result.hpp"

namespace brimhale::bridge {
class Bridge;
}

namespace brimhale::app {

class Application;
using SetupHook = std::function<Status(Application&)>;
using PlatformFactory = std::function<Result<std::unique_ptr<platform::Platform>>()>;

class Application {
 public:
  Application(GeneratedContext context, bridge::BridgeKey key, std::vector<std::unique_ptr<Plugin>> plugins,
              SetupHook setup, PlatformFactory create_platform);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Creates the event loop on this thread, registers the core groups, the
  // channel group and the plug-ins, initialises them in that order and runs
  // the loop, which opens the configured windows. Returns the exit code the
  // loop ended with, or why it could not start. A window that cannot open
  // ends the process from inside the loop.
  Result<int> run();

  [[nodiscard]] const GeneratedContext& context() const { return context_; }
  [[nodiscard]] const PluginStore& plugins() const { return store_; }

 private:
  Status start_platform();
  void open_windows();

  GeneratedContext context_;
  bridge::BridgeKey key_;
  std::vector<std::unique_ptr<Plugin>> pending_;
  SetupHook setup_;
  PlatformFactory create_platform_;
  ResourceTable resources_;
  std::unique_ptr<PageChannels> channels_;
  PluginStore store_;
  std::unique_ptr<platform::Platform> platform_;
  std::vector<std::unique_ptr<bridge::Bridge>> bridges_;
};

// The address a window's webview opens for its configured page.
std::string start_url(const WindowUrl& url);

// The builder the run routine starts from: a fresh bridge key, an empty
// plug-in list and a setup hook that does nothing.
class AppBuilder {
 public:
  AppBuilder();  // draws the key; throws std::system_error if it cannot

  // Replaces any plug-in of the same name.
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);

  [[nodiscard]] const bridge::BridgeKey& key() const { return key_; }
  [[nodiscard]] std::vector<std::string> plugin_names() const;

  // The application runs on the platform that create_platform makes.
  Result<std::unique_ptr<Application>> build(GeneratedContext context, PlatformFactory create_platform);

 private:
  bridge::BridgeKey key_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
};

}  // namespace brimhale::app
