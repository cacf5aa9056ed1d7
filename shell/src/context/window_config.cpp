#include "context/window_config.hpp"

#include "core/json_reader.hpp"

#include <array>
#include <utility>

namespace brimhale {
namespace {

using json_reader::fail;
using json_reader::ObjectReader;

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

MainWindowConfig parse_window_config(const nlohmann::json& object) {
  using json_reader::read;
  MainWindowConfig w;
  ObjectReader r(object, "window");
  r.optional("label", w.label);
  r.optional("create", w.create);
  r.optional("url", w.url);
  r.optional("userAgent", w.userAgent);
  r.optional("dragDropEnabled", w.dragDropEnabled);
  r.optional("center", w.center);
  r.optional("x", w.x);
  r.optional("y", w.y);
  r.optional("width", w.width);
  r.optional("height", w.height);
  r.optional("minWidth", w.minWidth);
  r.optional("minHeight", w.minHeight);
  r.optional("maxWidth", w.maxWidth);
  r.optional("maxHeight", w.maxHeight);
  if (const auto* value = r.raw("preventOverflow"); value && !value->is_null()) {
    if (value->is_boolean()) {
      w.preventOverflow = value->get<bool>();
    } else {
      LogicalSize margin;
      read(*value, r.field("preventOverflow"), margin);
      w.preventOverflow = margin;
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
  r.optional("alwaysOnBottom", w.alwaysOnBottom);
  r.optional("alwaysOnTop", w.alwaysOnTop);
  r.optional("visibleOnAllWorkspaces", w.visibleOnAllWorkspaces);
  r.optional("contentProtected", w.contentProtected);
  r.optional("skipTaskbar", w.skipTaskbar);
  r.optional("windowClassname", w.windowClassname);
  r.optional("theme", w.theme);
  r.optional("titleBarStyle", w.titleBarStyle);
  r.optional("trafficLightPosition", w.trafficLightPosition);
  r.optional("hiddenTitle", w.hiddenTitle);
  r.optional("acceptFirstMouse", w.acceptFirstMouse);
  r.optional("tabbingIdentifier", w.tabbingIdentifier);
  r.optional("additionalBrowserArgs", w.additionalBrowserArgs);
  r.optional("shadow", w.shadow);
  r.optional("windowEffects", w.windowEffects);
  r.optional("incognito", w.incognito);
  r.optional("parent", w.parent);
  r.optional("proxyUrl", w.proxyUrl);
  r.optional("zoomHotkeysEnabled", w.zoomHotkeysEnabled);
  r.optional("browserExtensionsEnabled", w.browserExtensionsEnabled);
  r.optional("useHttpsScheme", w.useHttpsScheme);
  r.optional("devtools", w.devtools);
  r.optional("backgroundColor", w.backgroundColor);
  r.optional("backgroundThrottling", w.backgroundThrottling);
  r.optional("javascriptDisabled", w.javascriptDisabled);
  r.optional("allowLinkPreview", w.allowLinkPreview);
  r.optional("disableInputAccessoryView", w.disableInputAccessoryView);
  if (const auto* value = r.raw("dataDirectory"); value && !value->is_null()) {
    std::string path;
    read(*value, r.field("dataDirectory"), path);
    w.dataDirectory = path;
  }
  if (const auto* value = r.raw("dataStoreIdentifier"); value && !value->is_null()) {
    std::array<std::uint8_t, 16> id{};
    if (!value->is_array() || value->size() != id.size()) fail(r.field("dataStoreIdentifier"), "expected 16 bytes");
    for (std::size_t i = 0; i < id.size(); ++i) {
      id[i] = static_cast<std::uint8_t>(json_reader::bounded((*value)[i], r.field("dataStoreIdentifier"), 255));
    }
    w.dataStoreIdentifier = id;
  }
  r.optional("scrollBarStyle", w.scrollBarStyle);
  r.optional("activityName", w.activityName);
  r.optional("createdByActivityName", w.createdByActivityName);
  r.optional("requestedBySceneIdentifier", w.requestedBySceneIdentifier);
  r.optional("generalAutofillEnabled", w.generalAutofillEnabled);
  r.finish();
  return w;
}

}  // namespace brimhale
