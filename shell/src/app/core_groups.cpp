#include "app/core_groups.hpp"

#include "app/command_group.hpp"
#include "app/resource_table.hpp"
#include "app/shell_identity.hpp"
#include "bridge/dispatch.hpp"

namespace brimhale::app {

using bridge::Answer;
using bridge::Call;
using bridge::MayBlock;

// Read from the generated context: none of them blocks.
CommandTable app_commands() {
  return {
      {"name",
       {[](const Call&, const PluginEnvironment& env) { return Answer::success(env.context.package_info.name); },
        MayBlock::No}},
      {"version",
       {[](const Call&, const PluginEnvironment& env) {
          return Answer::success(env.context.package_info.version.text());
        },
        MayBlock::No}},
      {"identifier",
       {[](const Call&, const PluginEnvironment& env) {
          return Answer::success(env.context.app_config.app_identifier);
        },
        MayBlock::No}},
      {"toolkit_version",
       {[](const Call&, const PluginEnvironment&) { return Answer::success(std::string(kToolkitVersion)); },
        MayBlock::No}},
  };
}

CommandTable resource_commands() {
  return {
      {"close",
       {[](const Call& call, const PluginEnvironment& env) {
          auto rid = call.args.find("rid");
          if (rid == call.args.end() || !rid->is_number_integer() || rid->get<std::int64_t>() < 0 ||
              rid->get<std::int64_t>() > UINT32_MAX)
            return Answer::failure("command close needs the argument rid, a resource number");
          auto number = rid->get<ResourceTable::Rid>();
          if (!env.resources.close(number))
            return Answer::failure("resource id " + std::to_string(number) + " is invalid");
          return Answer::success(nullptr);
        },
        // Dropping a table entry; a resource that must wait to close does so
        // on its own thread.
        MayBlock::No}},
  };
}

std::vector<std::unique_ptr<Plugin>> core_groups() {
  std::vector<std::unique_ptr<Plugin>> groups;
  groups.push_back(std::make_unique<CommandGroup>("path", CommandTable{}));
  groups.push_back(std::make_unique<CommandGroup>("event", CommandTable{}));
  groups.push_back(std::make_unique<CommandGroup>("window", window_commands()));
  groups.push_back(std::make_unique<CommandGroup>("webview", CommandTable{}));
  groups.push_back(std::make_unique<CommandGroup>("app", app_commands()));
  groups.push_back(std::make_unique<CommandGroup>("resources", resource_commands()));
  groups.push_back(std::make_unique<CommandGroup>("image", CommandTable{}));
  groups.push_back(std::make_unique<CommandGroup>("menu", CommandTable{}));
  return groups;
}

std::unique_ptr<Plugin> channel_group() {
  // No command sends channel data yet, so every queue is empty.
  return std::make_unique<CommandGroup>(
      std::string(bridge::kChannelGroup),
      CommandTable{{"fetch",
                    {[](const Call&, const PluginEnvironment&) { return Answer::success(nlohmann::json::array()); },
                     MayBlock::No}}});
}

}  // namespace brimhale::app
