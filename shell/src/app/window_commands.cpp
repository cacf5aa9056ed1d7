// The window group's read-only commands, answered from the platform's
// window on the main thread, where they run: none of them blocks.
#include "app/core_groups.hpp"

namespace brimhale::app {
namespace {

using bridge::Answer;
using bridge::Call;
using platform::Window;

using Reader = std::function<nlohmann::json(const Window&)>;

// The window named by the "label" argument, or the calling one.
std::string target_label(const Call& call) {
  // A label that is present but not a string is ignored, so the command then reads the calling
  // window.
  auto label = call.args.find("label");
  return label != call.args.end() && label->is_string() ? label->get<std::string>() : call.window_label;
}

// Wraps a read-only getter as a command. The label is resolved from the arguments first. The
// window lookup and the getter both run inside run_on_main, so the window pointer is used only on
// the main thread. An unknown label is answered as a failure that names it.
Command reading(Reader read) {
  return {[read = std::move(read)](const Call& call, const PluginEnvironment& env) {
            const std::string label = target_label(call);
            // Everything is captured by reference, including label, env and read.
            return platform::run_on_main(env.platform, [&]() -> Answer {
              const Window* window = env.platform.window(label);
              if (window == nullptr) return Answer::failure("window not found: " + label);
              return Answer::success(read(*window));
            });
          },
          bridge::MayBlock::No};
}

// Both helpers turn platform structs into JSON objects: size gives {"width", "height"} and
// position gives {"x", "y"}.
nlohmann::json size(platform::Size value) {
  return {{"width", value.width}, {"height", value.height}};
}
nlohmann::json position(platform::Position value) {
  return {{"x", value.x}, {"y", value.y}};
}

}  // namespace

// Apart from get_all_windows, every entry goes through reading and therefore honours the "label"
// argument.
CommandTable window_commands() {
  CommandTable table{
      {"title", reading([](const Window& w) { return w.title(); })},
      {"is_maximized", reading([](const Window& w) { return w.is_maximized(); })},
      {"is_minimized", reading([](const Window& w) { return w.is_minimized(); })},
      {"is_fullscreen", reading([](const Window& w) { return w.is_fullscreen(); })},
      {"is_focused", reading([](const Window& w) { return w.is_focused(); })},
      {"is_decorated", reading([](const Window& w) { return w.is_decorated(); })},
      {"is_resizable", reading([](const Window& w) { return w.is_resizable(); })},
      {"is_visible", reading([](const Window& w) { return w.is_visible(); })},
      {"is_enabled", reading([](const Window& w) { return w.is_enabled(); })},
      {"is_maximizable", reading([](const Window& w) { return w.is_maximizable(); })},
      {"is_minimizable", reading([](const Window& w) { return w.is_minimizable(); })},
      {"is_closable", reading([](const Window& w) { return w.is_closable(); })},
      {"is_always_on_top", reading([](const Window& w) { return w.is_always_on_top(); })},
      {"scale_factor", reading([](const Window& w) { return w.scale_factor(); })},
      {"inner_size", reading([](const Window& w) { return size(w.inner_size()); })},
      {"outer_size", reading([](const Window& w) { return size(w.outer_size()); })},
      {"inner_position", reading([](const Window& w) { return position(w.inner_position()); })},
      {"outer_position", reading([](const Window& w) { return position(w.outer_position()); })},
      {"theme", reading([](const Window& w) -> nlohmann::json {
         auto theme = w.theme();
         // A window whose platform reports no theme answers null rather than a default.
         if (!theme) return nullptr;
         return *theme == platform::Theme::Dark ? "dark" : "light";
       })},
  };
  // This command ignores any label and lists the labels of all windows, read on the main thread.
  table.emplace("get_all_windows", Command{[](const Call&, const PluginEnvironment& env) {
                                             return Answer::success(platform::run_on_main(
                                                 env.platform, [&] { return env.platform.window_labels(); }));
                                           },
                                           bridge::MayBlock::No});
  return table;
}

}  // namespace brimhale::app
