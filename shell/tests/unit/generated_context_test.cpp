#include "context/generated_context.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace {

using brimhale::test::unbase64;

const brimhale::GeneratedContext& context() {
  static const brimhale::GeneratedContext built = brimhale::build_generated_context(brimhale::embedded_asset_table());
  return built;
}

const brimhale::AppConfig& config() {
  return context().app_config;
}

TEST(AppConfig, NamesVersionAndIdentifier) {
  EXPECT_EQ(config().app_name, "Brimhale OS");
  EXPECT_EQ(config().app_version, "0.1.1");
  EXPECT_EQ(config().app_identifier, BRIMHALE_IDENTIFIER);
  EXPECT_EQ(config().app_identifier.size(), 20u);
  EXPECT_EQ(std::count(config().app_identifier.begin(), config().app_identifier.end(), '.'), 2);
}

TEST(PackageInfo, NameAndParsedVersion) {
  const auto& info = context().package_info;
  EXPECT_EQ(info.name, "Brimhale OS");
  EXPECT_EQ(info.version.major, 0u);
  EXPECT_EQ(info.version.minor, 1u);
  EXPECT_EQ(info.version.patch, 1u);
  EXPECT_TRUE(info.version.pre_release.empty());
  EXPECT_TRUE(info.version.build.empty());
  EXPECT_EQ(info.version.text(), "0.1.1");
  EXPECT_EQ(info.authors, "you");
  EXPECT_EQ(info.project_name, "app");
  EXPECT_FALSE(info.description.empty());
}

TEST(UpdaterSettings, OneHttpsEndpointAndTheKeyAndNothingElse) {
  ASSERT_EQ(config().plugin_settings.size(), 1u);
  const auto& updater = config().plugin_settings.at("updater");
  ASSERT_TRUE(updater.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : updater.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"endpoints", "pubkey"}));

  const auto settings = brimhale::parse_updater_settings(updater);
  ASSERT_EQ(settings.endpoints.size(), 1u);
  const std::string& endpoint = settings.endpoints[0];
  EXPECT_EQ(endpoint, BRIMHALE_EXPECTED_ENDPOINT);
  EXPECT_EQ(endpoint.size(), 44u);
  const auto url = brimhale::parse_url(endpoint);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(url->path.ends_with("/latest.json"));
  EXPECT_TRUE(url->query.empty());
  EXPECT_EQ(endpoint.find('{'), std::string::npos);
  EXPECT_FALSE(settings.dangerous_insecure_transport_protocol);
  EXPECT_FALSE(settings.dangerous_accept_invalid_certs);
  EXPECT_FALSE(settings.dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettings, KeyIsATwoLinePublicKeyFile) {
  const auto settings = brimhale::parse_updater_settings(config().plugin_settings.at("updater"));
  const std::string& pubkey = settings.pubkey;
  EXPECT_EQ(pubkey.size(), 152u);
  EXPECT_EQ(pubkey.find('='), std::string::npos);
  const auto decoded = unbase64(pubkey);
  const std::string file(decoded.begin(), decoded.end());
  ASSERT_EQ(file.size(), 114u);
  ASSERT_EQ(file[56], '\n');
  ASSERT_EQ(file[113], '\n');
  const std::string comment = file.substr(0, 56), key = file.substr(57, 56);
  EXPECT_TRUE(comment.starts_with("untrusted comment:"));
  EXPECT_EQ(key.find('\n'), std::string::npos);
  const auto key_bytes = unbase64(key);
  ASSERT_EQ(key_bytes.size(), 42u);  // algorithm, key id, Ed25519 public key
  EXPECT_EQ(key_bytes[0], 'E');
  EXPECT_EQ(key_bytes[1], 'd');
  // The comment names the same key id (little-endian, written in hex).
  char id[17];
  std::uint64_t value = 0;
  for (int i = 9; i >= 2; --i) value = (value << 8) | key_bytes[static_cast<std::size_t>(i)];
  std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(value));
  EXPECT_TRUE(comment.ends_with(id)) << comment;
}

TEST(MainWindowConfig, TheOneWindowRecord) {
  ASSERT_EQ(config().shell_settings.window_list.size(), 1u);
  const auto& w = config().shell_settings.window_list[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, (brimhale::WindowUrl{brimhale::WindowUrl::Kind::App, "index.html"}));
  EXPECT_EQ(w.title, "Brimhale OS");
  EXPECT_EQ(w.width, 1440);
  EXPECT_EQ(w.height, 900);
  EXPECT_TRUE(w.maximized);
  EXPECT_FALSE(w.center);
  EXPECT_FALSE(w.x || w.y || w.min_width || w.min_height || w.max_width || w.max_height);
  EXPECT_FALSE(w.prevent_overflow.has_value());
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations && w.shadow);
  EXPECT_TRUE(w.drag_drop_enabled && w.allow_link_preview && w.general_autofill_enabled);
  EXPECT_FALSE(w.fullscreen || w.transparent || w.always_on_bottom || w.always_on_top || w.visible_on_all_workspaces ||
               w.content_protected || w.skip_taskbar || w.hidden_title || w.accept_first_mouse);
  EXPECT_FALSE(w.incognito);
  EXPECT_FALSE(w.use_https_scheme);
  EXPECT_FALSE(w.zoom_hotkeys_enabled || w.browser_extensions_enabled || w.javascript_disabled ||
               w.disable_input_accessory_view);
  EXPECT_EQ(w.title_bar_style, brimhale::TitleBarStyle::Visible);
  EXPECT_EQ(w.scroll_bar_style, brimhale::ScrollBarStyle::Default);
  EXPECT_FALSE(w.theme || w.user_agent || w.window_classname || w.traffic_light_position || w.tabbing_identifier ||
               w.additional_browser_args || w.window_effects || w.parent || w.proxy_url || w.devtools ||
               w.background_color || w.background_throttling || w.data_directory || w.data_store_identifier ||
               w.activity_name || w.created_by_activity_name || w.requested_by_scene_identifier);
}

TEST(SecuritySettings, NoPolicyAndEverythingOff) {
  const auto& s = config().shell_settings.security_settings;
  EXPECT_FALSE(s.content_security_policy.has_value());
  EXPECT_FALSE(s.dev_content_security_policy.has_value());
  EXPECT_FALSE(s.freeze_object_prototype);
  EXPECT_FALSE(s.extra_headers.has_value());
  EXPECT_EQ(s.pattern, "brownfield");
  EXPECT_FALSE(s.local_file_scheme.enabled);
  EXPECT_TRUE(s.local_file_scheme.scope.empty());
  EXPECT_TRUE(s.inline_grants.empty());
  EXPECT_FALSE(config().shell_settings.global_script_object);
  EXPECT_FALSE(config().shell_settings.tray_icon_settings.has_value());
}

TEST(BuildAndInstallerSettings, Values) {
  const auto& build = config().build_settings;
  EXPECT_EQ(build.dev_server_url.host, "localhost");
  EXPECT_EQ(build.dev_server_url.port, 5173);
  EXPECT_EQ(build.dev_server_url.path, "/");
  EXPECT_EQ(build.frontend_output_dir, std::filesystem::path("../dist"));
  const auto& installer = config().installer_settings;
  EXPECT_EQ(installer.icon_files,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  EXPECT_EQ(installer.webview_runtime_install.mode, brimhale::WebviewRuntimeInstall::Mode::DownloadBootstrapper);
  EXPECT_TRUE(installer.webview_runtime_install.silent);
  for (const auto& icon : installer.icon_files) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BRIMHALE_SHELL_DIR) / icon)) << icon;
  }
}

TEST(GeneratedContext, AbsentFieldsAndTheAssetSource) {
  EXPECT_FALSE(context().executable_icon.has_value());
  EXPECT_FALSE(context().plugin_scripts.has_value());
  ASSERT_NE(context().asset_table, nullptr);
  EXPECT_EQ(context().asset_table->list_assets().size(), 3u);
  EXPECT_TRUE(context().asset_table->get_asset("/index.html").has_value());
  static_assert(!std::is_copy_constructible_v<brimhale::GeneratedContext>);
  static_assert(std::is_nothrow_move_constructible_v<brimhale::GeneratedContext>);
}

TEST(DefaultWindowIcon, IsTheDecoded32PixelImageAndOpaque) {
  const auto& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.pixels.size(), 4096u);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(BRIMHALE_SHELL_DIR) + "/icons/32x32.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(std::equal(icon.pixels.begin(), icon.pixels.end(), decoded.begin(), decoded.end()));
  for (std::size_t i = 3; i < icon.pixels.size(); i += 4) ASSERT_EQ(icon.pixels[i], 255) << "pixel " << i / 4;
  // Two calls see the same static data, not copies.
  EXPECT_EQ(brimhale::build_generated_context(brimhale::embedded_asset_table()).default_window_icon.pixels.data(),
            icon.pixels.data());
}

}  // namespace
