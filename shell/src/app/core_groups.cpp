/*
 * Defines the built-in command tables and assembles them into CommandGroup plug-ins, together with
 * the group that serves channel data. Each command defined here is marked MayBlock::No, so it is
 * answered on the main thread. Groups built with an empty table only reserve their name, and
 * routing to them returns nothing. Commands read their arguments through CommandArgs, so refusals
 * follow its wording.
 */
#include "app/core_groups.hpp"

#include "app/command_args.hpp"
#include "app/command_group.hpp"
#include "app/page_channels.hpp"
#include "app/resource_table.hpp"
#include "app/shell_identity.hpp"
#include "bridge/dispatch.hpp"

namespace brimhale::app {

using bridge::Answer;
using bridge::Call;
using bridge::MayBlock;

// Read from the generated context: none of them blocks.
CommandTable app_commands() {
  // Each of these handlers reads only the generated context, never the call's arguments.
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
          // The argument must be present, non-null, a whole number and at most 2^32 - 1.
          auto rid = CommandArgs("close", call.args).rid("rid");
          if (!rid) return Answer::failure(rid.error());
          // The table is keyed by the caller's webview label, so a rid handed to another webview
          // is refused just like an unknown one.
          if (!env.resources.close(call.webview_label, rid.value()))
            return Answer::failure(invalid_resource(rid.value()));
          // A successful close answers JSON null.
          return Answer::success(nullptr);
        },
        // Dropping a table entry; a resource that must wait to close does so
        // on its own thread.
        MayBlock::No}},
  };
}

// The order here is the registration order. Since the store appends, a later plug-in of the same
// name replaces one of these.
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
  // A held payload goes once, and only to the webview it was sent to; what
  // holds nothing answers an empty list.
  return std::make_unique<CommandGroup>(std::string(bridge::kChannelGroup),
                                        CommandTable{{"fetch",
                                                      {[](const Call& call, const PluginEnvironment& env) {
                                                         // The payload number is read from "id" under the
                                                         // same rules as a resource number.
                                                         auto id = CommandArgs("fetch", call.args).rid("id");
                                                         if (!id) return Answer::failure(id.error());
                                                         // The store is chosen by the calling webview's
                                                         // label, so one webview can never fetch another's
                                                         // payload.
                                                         auto payload =
                                                             env.channels.store(call.webview_label).take(id.value());
                                                         if (!payload) return Answer::success(nlohmann::json::array());
                                                         // The held payload is text and is parsed back into
                                                         // JSON here. Malformed text makes
                                                         // nlohmann::json::parse throw.
                                                         return Answer::success(nlohmann::json::parse(*payload));
                                                       },
                                                       MayBlock::No}}});
}

}  // namespace brimhale::app
