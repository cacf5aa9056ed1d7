/*
 * Declares the window record and the small value types it is built from. Each has a defaulted
 * equality and defaults that parse_window_config keeps for any absent key. std::optional fields
 * tell "not given" apart from a value, so the shell can leave those choices open. WindowUrl
 * records whether a page is served from the application's assets or is an outside address.
 */
#pragma once
// The record of one window; field names are also the JSON keys under which a
// window description is read.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace brimhale {

// A page inside the application's assets ("index.html") or an outside URL.
struct WindowUrl {
  // Only http and https addresses become External; other text without "://" is App.
  enum class Kind { App, External };
  Kind kind = Kind::App;
  // With no "url" key a window opens the asset page "index.html".
  std::string value = "index.html";
  bool operator==(const WindowUrl&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct Rgba {
  // alpha defaults to 255, the same value the reader fills in for a three-element colour.
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const Rgba&) const = default;
};

enum class WindowTheme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// `preventOverflow`: on/off, or a margin kept free around the window.
using PreventOverflow = std::variant<bool, LogicalSize>;

// Every field in the shell's order, with the shell's defaults.
struct MainWindowConfig {
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  // x and y stay empty unless given, meaning no position was set.
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  // Empty when preventOverflow is absent or null; otherwise it holds either a boolean or a margin
  // size.
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<WindowTheme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<nlohmann::json> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  // Three states: not given, on, or off.
  std::optional<bool> devtools;
  std::optional<Rgba> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  // Holds exactly 16 bytes when given; the reader refuses any other length.
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  // Autofill stays on unless the key turns it off.
  bool general_autofill_enabled = true;
};

// Reads a window description; throws ConfigError naming the bad field.
MainWindowConfig parse_window_config(const nlohmann::json& object);

}  // namespace brimhale
