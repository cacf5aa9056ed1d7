// The window group's read-only commands, answered from the platform's
// window on the main thread.
#include "app/core_groups.hpp"

namespace brimhale::app {
namespace {

using bridge::Answer;
using bridge::Call;
using platform::Window;

using Reader = std::function<nlohmann::json(const Window&)>;

// The window named by the "label" argument, or the calling one.
std::string targetLabel(const Call& call) {
  auto label = call.args.find("label");
  return label != call.args.end() && label->is_string() ? label->get<std::string>() : call.windowLabel;
}

CommandHandler reading(Reader read) {
  return [read = std::move(read)](const Call& call, const PluginEnvironment& env) {
    const std::string label = targetLabel(call);
    return platform::runOnMain(env.platform, [&]() -> Answer {
      const Window* window = env.platform.window(label);
      if (window == nullptr) return Answer::failure("window not found: " + label);
      return Answer::success(read(*window));
    });
  };
}

nlohmann::json size(platform::Size value) {
  return {{"width", value.width}, {"height", value.height}};
}
nlohmann::json position(platform::Position value) {
  return {{"x", value.x}, {"y", value.y}};
}

}  // namespace

CommandTable windowCommands() {
  CommandTable table{
      {"title", reading([](const Window& w) { return w.title(); })},
      {"is_maximized", reading([](const Window& w) { return w.isMaximized(); })},
      {"is_minimized", reading([](const Window& w) { return w.isMinimized(); })},
      {"is_fullscreen", reading([](const Window& w) { return w.isFullscreen(); })},
      {"is_focused", reading([](const Window& w) { return w.isFocused(); })},
      {"is_decorated", reading([](const Window& w) { return w.isDecorated(); })},
      {"is_resizable", reading([](const Window& w) { return w.isResizable(); })},
      {"is_visible", reading([](const Window& w) { return w.isVisible(); })},
      {"is_enabled", reading([](const Window& w) { return w.isEnabled(); })},
      {"is_maximizable", reading([](const Window& w) { return w.isMaximizable(); })},
      {"is_minimizable", reading([](const Window& w) { return w.isMinimizable(); })},
      {"is_closable", reading([](const Window& w) { return w.isClosable(); })},
      {"is_always_on_top", reading([](const Window& w) { return w.isAlwaysOnTop(); })},
      {"scale_factor", reading([](const Window& w) { return w.scaleFactor(); })},
      {"inner_size", reading([](const Window& w) { return size(w.innerSize()); })},
      {"outer_size", reading([](const Window& w) { return size(w.outerSize()); })},
      {"inner_position", reading([](const Window& w) { return position(w.innerPosition()); })},
      {"outer_position", reading([](const Window& w) { return position(w.outerPosition()); })},
      {"theme", reading([](const Window& w) -> nlohmann::json {
         auto theme = w.theme();
         if (!theme) return nullptr;
         return *theme == platform::Theme::Dark ? "dark" : "light";
       })},
  };
  table.emplace("get_all_windows", [](const Call&, const PluginEnvironment& env) {
    return Answer::success(platform::runOnMain(env.platform, [&] { return env.platform.windowLabels(); }));
  });
  return table;
}

}  // namespace brimhale::app
