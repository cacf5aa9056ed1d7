/*
 * Reads one window description into MainWindowConfig. parse_window_config starts from a default
 * record and walks the keys with an ObjectReader. The read overloads here are found by the generic
 * optional and required readers: enums through name tables, sizes, positions, colours and window
 * URLs. json_reader::read covers plain values. preventOverflow, dataDirectory and
 * dataStoreIdentifier are handled inline, each treating null as absent. Failures go through fail
 * with the field path, and finish() closes the reader.
 */
#include "context/window_config.hpp"

#include "core/json_reader.hpp"

#include <array>
#include <utility>

namespace brimhale {
namespace {

using json_reader::fail;
using json_reader::ObjectReader;

// Matching is exact and case-sensitive. A non-string and an unknown name both fail with the dumped
// JSON, so "Dark" fails as unknown value "Dark".
template <typename Enum, std::size_t N>
Enum enum_from(const nlohmann::json& j, const std::string& where,
               const std::array<std::pair<std::string_view, Enum>, N>& names) {
  if (j.is_string()) {
    const auto text = j.get<std::string>();
    for (const auto& [name, value] : names) {
      if (name == text) return value;
    }
  }
  fail(where, "unknown value " + j.dump());
}

}  // namespace

// Found by argument-dependent lookup from the generic readers.
void read(const nlohmann::json& j, const std::string& where, WindowTheme& out) {
  // N must equal the number of name pairs in the table.
  out = enum_from<WindowTheme, 2>(j, where, {{{"light", WindowTheme::Light}, {"dark", WindowTheme::Dark}}});
}
void read(const nlohmann::json& j, const std::string& where, TitleBarStyle& out) {
  out = enum_from<TitleBarStyle, 3>(j, where,
                                    {{{"visible", TitleBarStyle::Visible},
                                      {"transparent", TitleBarStyle::Transparent},
                                      {"overlay", TitleBarStyle::Overlay}}});
}
void read(const nlohmann::json& j, const std::string& where, BackgroundThrottling& out) {
  out = enum_from<BackgroundThrottling, 3>(j, where,
                                           {{{"disabled", BackgroundThrottling::Disabled},
                                             {"suspend", BackgroundThrottling::Suspend},
                                             {"throttle", BackgroundThrottling::Throttle}}});
}
void read(const nlohmann::json& j, const std::string& where, ScrollBarStyle& out) {
  out = enum_from<ScrollBarStyle, 2>(
      j, where, {{{"default", ScrollBarStyle::Default}, {"fluentOverlay", ScrollBarStyle::FluentOverlay}}});
}
// Both members are required; the reader's finish() then runs on the object.
void read(const nlohmann::json& j, const std::string& where, LogicalSize& out) {
  ObjectReader r(j, where);
  r.required("width", out.width);
  r.required("height", out.height);
  r.finish();
}
void read(const nlohmann::json& j, const std::string& where, LogicalPosition& out) {
  ObjectReader r(j, where);
  r.required("x", out.x);
  r.required("y", out.y);
  r.finish();
}
// alpha is set to 255 before the loop, so [10, 20, 30] gives an opaque colour. Each element goes
// through json_reader::bounded with 255 as the upper bound.
void read(const nlohmann::json& j, const std::string& where, Rgba& out) {
  // [r, g, b] or [r, g, b, a], one byte each.
  if (!j.is_array() || j.size() < 3 || j.size() > 4) fail(where, "expected [red, green, blue(, alpha)]");
  std::array<std::uint8_t*, 4> parts{&out.red, &out.green, &out.blue, &out.alpha};
  out.alpha = 255;
  for (std::size_t i = 0; i < j.size(); ++i) {
    *parts[i] = static_cast<std::uint8_t>(json_reader::bounded(j[i], where, 255));
  }
}
void read(const nlohmann::json& j, const std::string& where, WindowUrl& out) {
  if (!j.is_string()) fail(where, "expected a string");
  out.value = j.get<std::string>();
  const bool external = out.value.starts_with("http://") || out.value.starts_with("https://");
  out.kind = external ? WindowUrl::Kind::External : WindowUrl::Kind::App;
  if (!external && out.value.find("://") != std::string::npos) fail(where, "unsupported URL " + out.value);
}

// Keys that are absent leave the struct defaults, such as label "main" and an 800 by 600 size.
MainWindowConfig parse_window_config(const nlohmann::json& object) {
  using json_reader::read;
  MainWindowConfig w;
  ObjectReader r(object, "window");
  r.optional("label", w.label);
  r.optional("create", w.create);
  r.optional("url", w.url);
  r.optional("userAgent", w.user_agent);
  r.optional("dragDropEnabled", w.drag_drop_enabled);
  r.optional("center", w.center);
  r.optional("x", w.x);
  r.optional("y", w.y);
  r.optional("width", w.width);
  r.optional("height", w.height);
  r.optional("minWidth", w.min_width);
  r.optional("minHeight", w.min_height);
  r.optional("maxWidth", w.max_width);
  r.optional("maxHeight", w.max_height);
  // null counts as absent. A boolean switches the check on or off, and anything else must read as
  // a {width, height} margin.
  if (const auto* value = r.raw("preventOverflow"); value && !value->is_null()) {
    if (value->is_boolean()) {
      w.prevent_overflow = value->get<bool>();
    } else {
      LogicalSize margin;
      read(*value, r.field("preventOverflow"), margin);
      w.prevent_overflow = margin;
    }
  }
  r.optional("resizable", w.resizable);
  r.optional("maximizable", w.maximizable);
  r.optional("minimizable", w.minimizable);
  r.optional("closable", w.closable);
  r.optional("title", w.title);
  r.optional("fullscreen", w.fullscreen);
  r.optional("focus", w.focus);
  r.optional("focusable", w.focusable);
  r.optional("transparent", w.transparent);
  r.optional("maximized", w.maximized);
  r.optional("visible", w.visible);
  r.optional("decorations", w.decorations);
  r.optional("alwaysOnBottom", w.always_on_bottom);
  r.optional("alwaysOnTop", w.always_on_top);
  r.optional("visibleOnAllWorkspaces", w.visible_on_all_workspaces);
  r.optional("contentProtected", w.content_protected);
  r.optional("skipTaskbar", w.skip_taskbar);
  r.optional("windowClassname", w.window_classname);
  r.optional("theme", w.theme);
  r.optional("titleBarStyle", w.title_bar_style);
  r.optional("trafficLightPosition", w.traffic_light_position);
  r.optional("hiddenTitle", w.hidden_title);
  r.optional("acceptFirstMouse", w.accept_first_mouse);
  r.optional("tabbingIdentifier", w.tabbing_identifier);
  r.optional("additionalBrowserArgs", w.additional_browser_args);
  r.optional("shadow", w.shadow);
  r.optional("windowEffects", w.window_effects);
  r.optional("incognito", w.incognito);
  r.optional("parent", w.parent);
  r.optional("proxyUrl", w.proxy_url);
  r.optional("zoomHotkeysEnabled", w.zoom_hotkeys_enabled);
  r.optional("browserExtensionsEnabled", w.browser_extensions_enabled);
  r.optional("useHttpsScheme", w.use_https_scheme);
  r.optional("devtools", w.devtools);
  r.optional("backgroundColor", w.background_color);
  r.optional("backgroundThrottling", w.background_throttling);
  r.optional("javascriptDisabled", w.javascript_disabled);
  r.optional("allowLinkPreview", w.allow_link_preview);
  r.optional("disableInputAccessoryView", w.disable_input_accessory_view);
  // The string is read first and then stored as a filesystem path.
  if (const auto* value = r.raw("dataDirectory"); value && !value->is_null()) {
    std::string path;
    read(*value, r.field("dataDirectory"), path);
    w.data_directory = path;
  }
  // Exactly 16 entries are required, each passed through bounded with 255 as its bound; a wrong
  // length fails before any element is read.
  if (const auto* value = r.raw("dataStoreIdentifier"); value && !value->is_null()) {
    std::array<std::uint8_t, 16> id{};
    if (!value->is_array() || value->size() != id.size()) fail(r.field("dataStoreIdentifier"), "expected 16 bytes");
    for (std::size_t i = 0; i < id.size(); ++i) {
      id[i] = static_cast<std::uint8_t>(json_reader::bounded((*value)[i], r.field("dataStoreIdentifier"), 255));
    }
    w.data_store_identifier = id;
  }
  r.optional("scrollBarStyle", w.scroll_bar_style);
  r.optional("activityName", w.activity_name);
  r.optional("createdByActivityName", w.created_by_activity_name);
  r.optional("requestedBySceneIdentifier", w.requested_by_scene_identifier);
  r.optional("generalAutofillEnabled", w.general_autofill_enabled);
  r.finish();
  return w;
}

}  // namespace brimhale
