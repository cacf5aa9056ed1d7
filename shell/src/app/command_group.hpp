#pragma once
// A plug-in whose commands are a table from name to handler, each saying
// whether it may block. A group with an empty table is registered so that it
// exists, and answers nothing.
#include <functional>
#include <map>
#include <string>

#include "app/plugin.hpp"

namespace brimhale::app {

using CommandHandler = std::function<bridge::Answer(const bridge::Call& call, const PluginEnvironment& environment)>;

struct Command {
  CommandHandler run;
  bridge::MayBlock may_block;
};
using CommandTable = std::map<std::string, Command, std::less<>>;

class CommandGroup final : public Plugin {
 public:
  CommandGroup(std::string name, CommandTable commands) : name_(std::move(name)), commands_(std::move(commands)) {}

  [[nodiscard]] std::string_view name() const override { return name_; }
  Status initialize(const PluginEnvironment&) override { return success(); }
  std::optional<bridge::Answer> handle(std::string_view command, const bridge::Call& call,
                                       const PluginEnvironment& environment) override {
    auto found = commands_.find(command);
    if (found == commands_.end()) return std::nullopt;
    return found->second.run(call, environment);
  }
  [[nodiscard]] bridge::MayBlock may_block(std::string_view command) const override {
    auto found = commands_.find(command);
    return found == commands_.end() ? bridge::MayBlock::No : found->second.may_block;
  }

 private:
  std::string name_;
  CommandTable commands_;
};

}  // namespace brimhale::app
