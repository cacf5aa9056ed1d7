#pragma once
// The registered plug-ins in registration order; routes group commands.
#include <memory>
#include <optional>
#include <vector>

#include "app/plugin.hpp"

namespace brimhale::app {

// Appends plugin to list after removing any plug-in of the same name.
void add_replacing_same_name(std::vector<std::unique_ptr<Plugin>>& list, std::unique_ptr<Plugin> plugin);

std::vector<std::string> plugin_names(const std::vector<std::unique_ptr<Plugin>>& list);

class PluginStore final : public bridge::CommandRouter {
 public:
  // Removes any plug-in of the same name first.
  void add(std::unique_ptr<Plugin> plugin);
  [[nodiscard]] Plugin* find(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

  // Initialises every plug-in in registration order; stops at the first
  // failure, naming the plug-in.
  Status initialize_all(const PluginEnvironment& environment);

  // The workers the command pool needs: one more than the plug-ins may hold, at least two.
  [[nodiscard]] std::size_t workers_needed() const;

  std::optional<bridge::Answer> route(const bridge::Call& call) override;
  [[nodiscard]] bridge::MayBlock may_block(const bridge::Call& call) const override;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::optional<PluginEnvironment> environment_;
};

}  // namespace brimhale::app
