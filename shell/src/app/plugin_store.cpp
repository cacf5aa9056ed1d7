/*
 * Keeps plug-ins in a vector in registration order, replacing them by name, and acts as the
 * bridge's command router. initialize_all must run before routing, because it records the
 * environment and route answers nothing until then. Lookups by name are linear scans.
 */
#include "app/plugin_store.hpp"

#include <algorithm>

namespace brimhale::app {

void add_replacing_same_name(std::vector<std::unique_ptr<Plugin>>& list, std::unique_ptr<Plugin> plugin) {
  // A replacement moves the new plug-in to the end, so order changes. For example, adding b' to
  // [a, b, c] gives [a, c, b'].
  std::erase_if(list, [&](const auto& present) { return present->name() == plugin->name(); });
  list.push_back(std::move(plugin));
}

void PluginStore::add(std::unique_ptr<Plugin> plugin) {
  add_replacing_same_name(plugins_, std::move(plugin));
}

Plugin* PluginStore::find(std::string_view name) const {
  auto found =
      std::find_if(plugins_.begin(), plugins_.end(), [&](const auto& plugin) { return plugin->name() == name; });
  return found == plugins_.end() ? nullptr : found->get();
}

std::vector<std::string> plugin_names(const std::vector<std::unique_ptr<Plugin>>& list) {
  std::vector<std::string> names;
  for (const auto& plugin : list) names.emplace_back(plugin->name());
  return names;
}

std::vector<std::string> PluginStore::names() const {
  return plugin_names(plugins_);
}

Status PluginStore::initialize_all(const PluginEnvironment& environment) {
  // The environment is kept even when a later plug-in fails, so routing is enabled as soon as this
  // is called.
  environment_.emplace(environment);
  for (const auto& plugin : plugins_) {
    auto status = plugin->initialize(environment);
    if (!status) return Failure{"plug-in " + std::string(plugin->name()) + " failed to start: " + status.error()};
  }
  return success();
}

std::optional<bridge::Answer> PluginStore::route(const bridge::Call& call) {
  // Calls without a group, and calls made before initialisation, are not routed.
  if (!call.name.group || !environment_) return std::nullopt;
  Plugin* plugin = find(*call.name.group);
  if (plugin == nullptr) return std::nullopt;
  return plugin->handle(call.name.command, call, *environment_);
}

std::size_t PluginStore::workers_needed() const {
  std::size_t held = 0;
  for (const auto& plugin : plugins_) held += plugin->concurrent_calls();
  // For example, with no plug-in holding calls the result is 2, and with plug-ins holding 3 and 2
  // it is 6.
  return std::max<std::size_t>(2, held + 1);
}

bridge::MayBlock PluginStore::may_block(const bridge::Call& call) const {
  // Calls with no group or an unknown group count as non-blocking. route answers nothing for them
  // either.
  if (!call.name.group) return bridge::MayBlock::No;
  const Plugin* plugin = find(*call.name.group);
  return plugin == nullptr ? bridge::MayBlock::No : plugin->may_block(call.name.command);
}

}  // namespace brimhale::app
