#pragma once
// A plug-in: a named command group with a start-up check.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/answer.hpp"
#include "bridge/dispatch.hpp"
#include "context/generated_context.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"

namespace brimhale::app {

class ResourceTable;
class PageChannels;

// What plug-ins see of the running application.
struct PluginEnvironment {
  const GeneratedContext& context;
  platform::Platform& platform;
  ResourceTable& resources;
  PageChannels& channels;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // A view of text the plug-in keeps for as long as it lives.
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Runs once, in registration order, before the loop runs; a failure ends
  // start-up.
  virtual Status initialize(const PluginEnvironment& environment) = 0;
  // Runs on the main thread for a command that may not block, on a command
  // worker otherwise. Nothing: this group has no such command.
  virtual std::optional<bridge::Answer> handle(std::string_view command, const bridge::Call& call,
                                               const PluginEnvironment& environment) = 0;
  // A plug-in that does not say runs all its commands on the worker pool.
  [[nodiscard]] virtual bridge::MayBlock may_block(std::string_view /*command*/) const { return bridge::MayBlock::Yes; }
  // How many of its commands may hold the network at once; one more waits
  // on its worker until one has ended. The pool has a worker beyond what all
  // plug-ins together may hold.
  [[nodiscard]] virtual std::size_t concurrent_calls() const { return 0; }
};

}  // namespace brimhale::app
