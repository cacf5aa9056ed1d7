#pragma once
// Everything the shell knows about the application, compiled into the
// executable and assembled once on the context thread.
#include "acl/access_control.hpp"
#include "assets/embedded_asset_table.hpp"
#include "context/app_config.hpp"
#include "context/package_info.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brimhale {

// 32x32 RGBA pixels, rows top to bottom; refers to static data.
struct DefaultWindowIcon {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Owned by the shell for the whole run; moved, never copied.
struct GeneratedContext {
  AppConfig app_config;
  PackageInfo package_info;
  DefaultWindowIcon default_window_icon;
  std::optional<std::vector<std::uint8_t>> executable_icon;
  std::unique_ptr<AssetSource> asset_table;
  AccessControlData access_control;
  std::optional<std::vector<std::string>> plugin_scripts;

  GeneratedContext() = default;
  GeneratedContext(GeneratedContext&&) noexcept = default;
  GeneratedContext& operator=(GeneratedContext&&) noexcept = default;
  GeneratedContext(const GeneratedContext&) = delete;
  GeneratedContext& operator=(const GeneratedContext&) = delete;
};

// Builds the record from the values compiled into this build (defined in the
// library that brimhale_add_embedded_context creates). Throws ConfigError
// when a compiled value does not parse, which is a fault of the build.
GeneratedContext build_generated_context(EmbeddedAssetTable table);

}  // namespace brimhale
