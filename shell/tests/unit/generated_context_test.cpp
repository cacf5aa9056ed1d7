/*
 * Checks the context generated from the shipped configuration: app identifier, updater settings,
 * the main window, security switches, installer icons, the embedded asset table and the decoded
 * default window icon. Every test reads one GeneratedContext, built on first use and shared
 * through context(), so the build runs once per test process.
 */
#include "context/generated_context.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace {

using brimhale::test::unbase64;

// The function-local static is built on the first call. A reference is returned because the type
// cannot be copied.
const brimhale::GeneratedContext& context() {
  static const brimhale::GeneratedContext built = brimhale::build_generated_context(brimhale::embedded_asset_table());
  return built;
}

const brimhale::AppConfig& config() {
  return context().app_config;
}

TEST(AppConfig, IdentifierComesFromTheBuildSettings) {
  EXPECT_EQ(config().app_identifier, BRIMHALE_IDENTIFIER);
}

TEST(UpdaterSettings, HttpsEndpointsAndNoDangerousSwitch) {
  const auto settings = brimhale::parse_updater_settings(config().plugin_settings.at("updater"));
  ASSERT_FALSE(settings.endpoints.empty());
  for (const auto& endpoint : settings.endpoints) {
    // Every endpoint must parse as a URL and use https.
    const auto url = brimhale::parse_url(endpoint);
    ASSERT_TRUE(url.has_value()) << endpoint;
    EXPECT_EQ(url->scheme, "https") << endpoint;
  }
  EXPECT_FALSE(settings.dangerous_insecure_transport_protocol);
  EXPECT_FALSE(settings.dangerous_accept_invalid_certs);
  EXPECT_FALSE(settings.dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettings, KeyIsATwoLinePublicKeyFile) {
  const auto settings = brimhale::parse_updater_settings(config().plugin_settings.at("updater"));
  const std::string& pubkey = settings.pubkey;
  // 152 base64 characters with no padding decode to exactly 114 bytes (152 / 4 * 3). That is two
  // 56-character lines, a comment line and a key line, each ending in a newline.
  EXPECT_EQ(pubkey.size(), 152u);
  EXPECT_EQ(pubkey.find('='), std::string::npos);
  const auto decoded = unbase64(pubkey);
  const std::string file(decoded.begin(), decoded.end());
  ASSERT_EQ(file.size(), 114u);
  ASSERT_EQ(file[56], '\n');
  ASSERT_EQ(file[113], '\n');
  // The key line starts after the newline at index 56 and ends before the one at index 113.
  const std::string comment = file.substr(0, 56), key = file.substr(57, 56);
  EXPECT_TRUE(comment.starts_with("untrusted comment:"));
  EXPECT_EQ(key.find('\n'), std::string::npos);
  const auto key_bytes = unbase64(key);
  ASSERT_EQ(key_bytes.size(), 42u);  // algorithm, key id, Ed25519 public key
  // The first two bytes name the algorithm as the letters E and d.
  EXPECT_EQ(key_bytes[0], 'E');
  EXPECT_EQ(key_bytes[1], 'd');
  // The comment names the same key id (little-endian, written in hex).
  char id[17];
  std::uint64_t value = 0;
  // Bytes 2 to 9 are the key id. Reading them from index 9 down while shifting left puts byte 2
  // lowest, so bytes 01 00 00 00 00 00 00 00 give the value 1, printed as 0000000000000001.
  for (int i = 9; i >= 2; --i) value = (value << 8) | key_bytes[static_cast<std::size_t>(i)];
  // Sixteen uppercase hex digits plus the terminator fill the 17-byte buffer.
  std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(value));
  EXPECT_TRUE(comment.ends_with(id)) << comment;
}

TEST(MainWindowConfig, OneMaximizedMainWindowOfOurOwnPages) {
  ASSERT_EQ(config().shell_settings.window_list.size(), 1u);
  const auto& w = config().shell_settings.window_list[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url.kind, brimhale::WindowUrl::Kind::App);
  EXPECT_TRUE(w.maximized);
}

TEST(SecuritySettings, NoLocalFileAccessAndNoGlobalScriptObject) {
  const auto& s = config().shell_settings.security_settings;
  EXPECT_FALSE(s.local_file_scheme.enabled);
  EXPECT_TRUE(s.inline_grants.empty());
  EXPECT_FALSE(config().shell_settings.global_script_object);
}

TEST(InstallerSettings, EveryIconFileExists) {
  for (const auto& icon : config().installer_settings.icon_files) {
    // Icon paths are relative to the shell directory given by the build.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BRIMHALE_SHELL_DIR) / icon)) << icon;
  }
}

TEST(GeneratedContext, AbsentFieldsAndTheAssetSource) {
  EXPECT_FALSE(context().executable_icon.has_value());
  EXPECT_FALSE(context().plugin_scripts.has_value());
  ASSERT_NE(context().asset_table, nullptr);
  EXPECT_EQ(context().asset_table->list_assets().size(), 3u);  // the three files of fixtures/dist
  EXPECT_TRUE(context().asset_table->get_asset("/index.html").has_value());
  // The context is move-only, and moving it cannot throw; these asserts fail the build if either
  // changes.
  static_assert(!std::is_copy_constructible_v<brimhale::GeneratedContext>);
  static_assert(std::is_nothrow_move_constructible_v<brimhale::GeneratedContext>);
}

TEST(DefaultWindowIcon, IsTheDecoded32PixelImageAndOpaque) {
  const auto& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 x 32 pixels at four RGBA bytes each make 4096 bytes.
  ASSERT_EQ(icon.pixels.size(), 4096u);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(BRIMHALE_SHELL_DIR) + "/icons/32x32.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // Asking libpng for RGBA output makes the decoded buffer comparable with the stored pixels byte
  // for byte.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(std::equal(icon.pixels.begin(), icon.pixels.end(), decoded.begin(), decoded.end()));
  // Alpha is every fourth byte starting at index 3, and each one must be fully opaque.
  for (std::size_t i = 3; i < icon.pixels.size(); i += 4) ASSERT_EQ(icon.pixels[i], 255) << "pixel " << i / 4;
  // Two calls see the same static data, not copies.
  EXPECT_EQ(brimhale::build_generated_context(brimhale::embedded_asset_table()).default_window_icon.pixels.data(),
            icon.pixels.data());
}

}  // namespace
