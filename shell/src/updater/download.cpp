/*
 * Downloads a release package, checks its minisign signature and can install it. download_package
 * builds the request from the FoundUpdate and the download's options. It feeds the body to a
 * PackageReceiver under a size bound and sends Started, Progress and Finished events. It then
 * verifies the bytes with the configured public key, passing the receiver's digest when one was
 * computed. download_and_install installs only bytes that passed verification.
 */
#include "updater/download.hpp"

#include <algorithm>

#include "updater/minisign.hpp"
#include "updater/package_receiver.hpp"

namespace brimhale::updater {
Status verify_package(std::span<const std::uint8_t> bytes, std::string_view signature_base64, std::string_view pubkey,
                      const std::array<std::uint8_t, 64>* prehash) {
  // The key is read before the signature, and the first failure is returned unchanged.
  auto key = read_configured_public_key(pubkey);
  if (!key) return Failure{key.error()};
  auto signature = read_release_signature(signature_base64);
  if (!signature) return Failure{signature.error()};
  return verify_signature(key.value(), signature.value(), bytes, prehash);
}

Result<std::vector<std::uint8_t>> download_package(const FoundUpdate& update, const DownloadOptions& options,
                                                   std::string_view pubkey, HttpTransport& transport,
                                                   const DownloadEventSink& on_event) {
  // The check's headers come first, followed by the download's own.
  HeaderList caller = update.headers;
  caller.insert(caller.end(), options.headers.begin(), options.headers.end());
  const TransferLimits& limits = update.limits;
  // The starting deadline assumes no known size and is widened once a length is announced.
  TransferDeadline deadline(package_time(limits, std::nullopt), "the package");
  HttpRequest request{update.package.url,
                      {},
                      options.timeout ? options.timeout : update.timeout,
                      update.proxy,
                      transfer_watch(options.cancel, deadline)};
  if (!has_header(caller, "accept")) request.headers.emplace_back("Accept", "application/octet-stream");
  request.headers.insert(request.headers.end(), caller.begin(), caller.end());

  // Hash behind the receive unless the signature is known to be the legacy form.
  const auto parsed = read_release_signature(update.package.signature);
  // An unreadable signature still hashes, and its error is reported later by verify_package.
  PackageReceiver received(!parsed || parsed.value().prehashed);

  // The body is bound by its announced length, or by the ceiling when it
  // announces none, and refused as soon as it passes.
  const std::uint64_t ceiling = limits.package_bytes;
  std::optional<HttpHead> refused;
  std::optional<std::string> too_large;
  std::optional<std::uint64_t> declared;
  std::uint64_t bound = ceiling;
  std::uint64_t arrived = 0;
  bool started = false;
  auto head = transport.get(
      request,
      [&](const HttpHead& h) {
        if (h.status < 200 || h.status > 299) {
          // The head is kept so the failure can name the status and reason.
          refused = h;
          return false;
        }
        declared = h.content_length;
        if (declared && *declared > ceiling) {
          too_large = "the package announces " + std::to_string(*declared) + " bytes, more than the " +
                      std::to_string(ceiling) + " bytes allowed";
          return false;
        }
        // With 5000 bytes declared and a ceiling of 1000000, the bound is 5000, and a 5001st byte
        // is refused on the piece that carries it.
        bound = declared.value_or(ceiling);
        if (declared)
          deadline.allow(package_time(limits, declared), "the package of " + std::to_string(*declared) + " bytes");
        if (declared) {
          received.expect(*declared);
        } else {
          received.allow(ceiling);
        }
        return true;
      },
      [&](std::span<const std::uint8_t> piece) {
        // Written as a subtraction so the sum cannot overflow; arrived never exceeds bound, so
        // bound - arrived does not wrap.
        if (piece.size() > bound - arrived) {
          too_large = declared ? "the package is larger than the " + std::to_string(*declared) + " bytes it announced"
                               : "the package is larger than the " + std::to_string(ceiling) + " bytes allowed";
          return false;
        }
        arrived += piece.size();
        if (!started) {
          // Started is sent once, just before the first Progress, so a body with no bytes sends no
          // Started.
          started = true;
          const nlohmann::json length = declared ? nlohmann::json(*declared) : nlohmann::json(nullptr);
          on_event({{"event", "Started"}, {"data", {{"contentLength", length}}}});
        }
        received.append(piece);
        on_event({{"event", "Progress"}, {"data", {{"chunkLength", piece.size()}}}});
        return true;
      });
  if (!head) return Failure{head.error()};
  // Failures are ranked: transport error, then refused status, then size.
  if (refused) {
    return Failure{"`Download request failed with status: " + std::to_string(refused->status) + " " + refused->reason +
                   "`"};
  }
  if (too_large) return Failure{*too_large};
  // Finished precedes verification, so it does not mean the package was accepted.
  on_event({{"event", "Finished"}});

  const auto digest = received.finish();
  auto bytes = received.take();
  // Without a digest from the receiver, verify_package gets a null prehash.
  if (auto verified = verify_package(bytes, update.package.signature, pubkey, digest ? &*digest : nullptr); !verified) {
    return Failure{verified.error()};
  }
  return bytes;
}

Status download_and_install(const FoundUpdate& update, const DownloadOptions& options, std::string_view pubkey,
                            HttpTransport& transport, const DownloadEventSink& on_event, const InstallContext& context,
                            InstallerHost& host) {
  auto bytes = download_package(update, options, pubkey, transport, on_event);
  if (!bytes) return Failure{bytes.error()};
  return install_package(bytes.take(), context, host);
}

}  // namespace brimhale::updater
