#pragma once
// The update check: asks each endpoint in turn for the release manifest and
// decides whether its release is offered to this build.
#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "context/app_config.hpp"
#include "core/result.hpp"
#include "updater/http_transport.hpp"
#include "updater/limits.hpp"
#include "updater/manifest.hpp"
#include "updater/version.hpp"

namespace brimhale::updater {

inline constexpr std::string_view kNoEndpoints = "Updater does not have any endpoints set.";
inline constexpr std::string_view kNoExtractPath = "Failed to determine updater package extract path.";
inline constexpr std::string_view kNoValidRelease = "Could not fetch a valid release JSON from the remote";

// What the running program tells the facility about itself.
struct UpdaterEnvironment {
  std::string app_name;
  Version running_version;
  BuildTarget build;
  std::optional<std::filesystem::path> executable_dir;  // none when it cannot be determined
  TransferLimits limits{};
};

// The caller's options of one check, laid over the settings.
struct CheckOptions {
  HeaderList headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
  std::optional<std::string> target;
  bool allow_downgrades = false;
  // Set when whoever asked no longer wants the answer: the transfer ends.
  std::stop_token cancel{};
};

// A release that is offered, with what its download needs.
struct FoundUpdate {
  std::string current_version;
  Version version;
  std::optional<std::string> date;  // RFC 3339
  std::optional<std::string> body;
  std::string raw_json;  // the manifest's body as it was received
  ReleasePackage package;
  TransferLimits limits{};  // the package's bounds
  HeaderList headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;
};

// The endpoint with its placeholders replaced, the percent-encoded forms first.
struct PlaceholderValues {
  std::string current_version, target, arch, bundle_type;
};
std::string endpoint_url(std::string_view endpoint, const PlaceholderValues& values);

// What a transfer polls: the caller gone (its text is never shown), then
// the deadline.
std::function<std::optional<std::string>()> transfer_watch(const std::stop_token& cancel,
                                                           const TransferDeadline& deadline);

// Nothing when no release is offered; a failure with the texts the
// commands answer. Each endpoint's answer has the manifest's time in all.
Result<std::optional<FoundUpdate>> check_for_update(const UpdaterPluginSettings& settings,
                                                    const UpdaterEnvironment& environment, const CheckOptions& options,
                                                    HttpTransport& transport);

// The check command's answer for an update held under `rid`.
nlohmann::json update_metadata(const FoundUpdate& update, std::uint32_t rid);

}  // namespace brimhale::updater
