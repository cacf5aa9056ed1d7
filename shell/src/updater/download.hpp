#pragma once
// Download of a found update's package into memory, with its progress
// events, and the check of its signature.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "updater/check.hpp"
#include "updater/http_transport.hpp"
#include "updater/installer.hpp"

namespace brimhale::updater {

// The download command's own options, added to the check's.
struct DownloadOptions {
  HeaderList headers;
  std::optional<std::chrono::milliseconds> timeout;
  std::stop_token cancel{};  // as the check's
};

// Receives each download event as the page gets it:
// {"event":"Started","data":{"contentLength":n|null}},
// {"event":"Progress","data":{"chunkLength":n}}, {"event":"Finished"}.
using DownloadEventSink = std::function<void(const nlohmann::json&)>;

// The package's bytes once their signature holds against `pubkey` (the
// configured base64 form); nothing is kept on any failure. The transfer has
// the time its announced length (or the ceiling) allows in all.
Result<std::vector<std::uint8_t>> download_package(const FoundUpdate& update, const DownloadOptions& options,
                                                   std::string_view pubkey, HttpTransport& transport,
                                                   const DownloadEventSink& on_event);

// Checks bytes against a release signature as the manifest carries it;
// `prehash` when the BLAKE2b-512 of the bytes is already known.
Status verify_package(std::span<const std::uint8_t> bytes, std::string_view signature_base64, std::string_view pubkey,
                      const std::array<std::uint8_t, 64>* prehash = nullptr);

// Download, verify, then hand over to the installer: the installer is
// saved and started only once the package's signature holds.
Status download_and_install(const FoundUpdate& update, const DownloadOptions& options, std::string_view pubkey,
                            HttpTransport& transport, const DownloadEventSink& on_event, const InstallContext& context,
                            InstallerHost& host);

}  // namespace brimhale::updater
