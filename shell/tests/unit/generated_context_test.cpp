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
  return context().appConfig;
}

TEST(AppConfig, NamesVersionAndIdentifier) {
  EXPECT_EQ(config().appName, "Brimhale OS");
  EXPECT_EQ(config().appVersion, "0.1.1");
  EXPECT_EQ(config().appIdentifier, BRIMHALE_IDENTIFIER);
  EXPECT_EQ(config().appIdentifier.size(), 20u);
  EXPECT_EQ(std::count(config().appIdentifier.begin(), config().appIdentifier.end(), '.'), 2);
}

TEST(PackageInfo, NameAndParsedVersion) {
  const auto& info = context().packageInfo;
  EXPECT_EQ(info.name, "Brimhale OS");
  EXPECT_EQ(info.version.major, 0u);
  EXPECT_EQ(info.version.minor, 1u);
  EXPECT_EQ(info.version.patch, 1u);
  EXPECT_TRUE(info.version.preRelease.empty());
  EXPECT_TRUE(info.version.build.empty());
  EXPECT_EQ(info.version.text(), "0.1.1");
  EXPECT_EQ(info.authors, "you");
  EXPECT_EQ(info.projectName, "app");
  EXPECT_FALSE(info.description.empty());
}

TEST(UpdaterSettings, OneHttpsEndpointAndTheKeyAndNothingElse) {
  ASSERT_EQ(config().pluginSettings.size(), 1u);
  const auto& updater = config().pluginSettings.at("updater");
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
  EXPECT_FALSE(settings.dangerousInsecureTransportProtocol);
  EXPECT_FALSE(settings.dangerousAcceptInvalidCerts);
  EXPECT_FALSE(settings.dangerousAcceptInvalidHostnames);
}

TEST(UpdaterSettings, KeyIsATwoLinePublicKeyFile) {
  const auto settings = brimhale::parse_updater_settings(config().pluginSettings.at("updater"));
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
  const auto keyBytes = unbase64(key);
  ASSERT_EQ(keyBytes.size(), 42u);  // algorithm, key id, Ed25519 public key
  EXPECT_EQ(keyBytes[0], 'E');
  EXPECT_EQ(keyBytes[1], 'd');
  // The comment names the same key id (little-endian, written in hex).
  char id[17];
  std::uint64_t value = 0;
  for (int i = 9; i >= 2; --i) value = (value << 8) | keyBytes[static_cast<std::size_t>(i)];
  std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(value));
  EXPECT_TRUE(comment.ends_with(id)) << comment;
}

TEST(MainWindowConfig, TheOneWindowRecord) {
  ASSERT_EQ(config().shellSettings.windowList.size(), 1u);
  const auto& w = config().shellSettings.windowList[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, (brimhale::WindowUrl{brimhale::WindowUrl::Kind::App, "index.html"}));
  EXPECT_EQ(w.title, "Brimhale OS");
  EXPECT_EQ(w.width, 1440);
  EXPECT_EQ(w.height, 900);
  EXPECT_TRUE(w.maximized);
  EXPECT_FALSE(w.center);
  EXPECT_FALSE(w.x || w.y || w.minWidth || w.minHeight || w.maxWidth || w.maxHeight);
  EXPECT_FALSE(w.preventOverflow.has_value());
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations && w.shadow);
  EXPECT_TRUE(w.dragDropEnabled && w.allowLinkPreview && w.generalAutofillEnabled);
  EXPECT_FALSE(w.fullscreen || w.transparent || w.alwaysOnBottom || w.alwaysOnTop || w.visibleOnAllWorkspaces ||
               w.contentProtected || w.skipTaskbar || w.hiddenTitle || w.acceptFirstMouse);
  EXPECT_FALSE(w.incognito);
  EXPECT_FALSE(w.useHttpsScheme);
  EXPECT_FALSE(w.zoomHotkeysEnabled || w.browserExtensionsEnabled || w.javascriptDisabled ||
               w.disableInputAccessoryView);
  EXPECT_EQ(w.titleBarStyle, brimhale::TitleBarStyle::Visible);
  EXPECT_EQ(w.scrollBarStyle, brimhale::ScrollBarStyle::Default);
  EXPECT_FALSE(w.theme || w.userAgent || w.windowClassname || w.trafficLightPosition || w.tabbingIdentifier ||
               w.additionalBrowserArgs || w.windowEffects || w.parent || w.proxyUrl || w.devtools ||
               w.backgroundColor || w.backgroundThrottling || w.dataDirectory || w.dataStoreIdentifier ||
               w.activityName || w.createdByActivityName || w.requestedBySceneIdentifier);
}

TEST(SecuritySettings, NoPolicyAndEverythingOff) {
  const auto& s = config().shellSettings.securitySettings;
  EXPECT_FALSE(s.contentSecurityPolicy.has_value());
  EXPECT_FALSE(s.devContentSecurityPolicy.has_value());
  EXPECT_FALSE(s.freezeObjectPrototype);
  EXPECT_FALSE(s.extraHeaders.has_value());
  EXPECT_EQ(s.pattern, "brownfield");
  EXPECT_FALSE(s.localFileScheme.enabled);
  EXPECT_TRUE(s.localFileScheme.scope.empty());
  EXPECT_TRUE(s.inlineGrants.empty());
  EXPECT_FALSE(config().shellSettings.globalScriptObject);
  EXPECT_FALSE(config().shellSettings.trayIconSettings.has_value());
}

TEST(BuildAndInstallerSettings, Values) {
  const auto& build = config().buildSettings;
  EXPECT_EQ(build.devServerUrl.host, "localhost");
  EXPECT_EQ(build.devServerUrl.port, 5173);
  EXPECT_EQ(build.devServerUrl.path, "/");
  EXPECT_EQ(build.frontendOutputDir, std::filesystem::path("../dist"));
  const auto& installer = config().installerSettings;
  EXPECT_EQ(installer.iconFiles,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  EXPECT_EQ(installer.webviewRuntimeInstall.mode, brimhale::WebviewRuntimeInstall::Mode::DownloadBootstrapper);
  EXPECT_TRUE(installer.webviewRuntimeInstall.silent);
  for (const auto& icon : installer.iconFiles) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BRIMHALE_SHELL_DIR) / icon)) << icon;
  }
}

TEST(GeneratedContext, AbsentFieldsAndTheAssetSource) {
  EXPECT_FALSE(context().executableIcon.has_value());
  EXPECT_FALSE(context().pluginScripts.has_value());
  ASSERT_NE(context().assetTable, nullptr);
  EXPECT_EQ(context().assetTable->listAssets().size(), 3u);
  EXPECT_TRUE(context().assetTable->getAsset("/index.html").has_value());
  static_assert(!std::is_copy_constructible_v<brimhale::GeneratedContext>);
  static_assert(std::is_nothrow_move_constructible_v<brimhale::GeneratedContext>);
}

TEST(DefaultWindowIcon, IsTheDecoded32PixelImageAndOpaque) {
  const auto& icon = context().defaultWindowIcon;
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
  EXPECT_EQ(brimhale::build_generated_context(brimhale::embedded_asset_table()).defaultWindowIcon.pixels.data(),
            icon.pixels.data());
}

}  // namespace
