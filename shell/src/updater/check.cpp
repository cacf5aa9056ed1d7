/*
 * Runs the update check. check_for_update fills PlaceholderValues, builds each endpoint's URL with
 * endpoint_url, and tries the endpoints in order with a GET whose transfer_watch polls
 * cancellation and a fresh deadline. It stops at the first manifest that parses. It then selects
 * the package for this build and decides whether the release is offered. update_metadata turns a
 * FoundUpdate into the check command's JSON answer.
 */
#include "updater/check.hpp"

namespace brimhale::updater {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a value that contains the placeholder is not
  // expanded again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::function<std::optional<std::string>()> transfer_watch(const std::stop_token& cancel,
                                                           const TransferDeadline& deadline) {
  // deadline is captured by reference, so the closure must not be called after that
  // TransferDeadline is gone; both callers keep it alive across the whole get.
  return [cancel, &deadline]() -> std::optional<std::string> {
    // Cancellation is tested first, so its text wins when the deadline has also passed.
    if (cancel.stop_requested()) return "the transfer was cancelled: the page that asked for it has gone";
    return deadline.passed();
  };
}

std::string endpoint_url(std::string_view endpoint, const PlaceholderValues& values) {
  std::string url(endpoint);
  const std::pair<std::string_view, const std::string*> names[] = {{"current_version", &values.current_version},
                                                                   {"target", &values.target},
                                                                   {"arch", &values.arch},
                                                                   {"bundle_type", &values.bundle_type}};
  // Each placeholder is accepted in its percent-encoded brace form and in its literal brace form;
  // the encoded pass runs first.
  for (const auto& [name, value] : names) replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", *value);
  for (const auto& [name, value] : names) replace_all(url, "{{" + std::string(name) + "}}", *value);
  return url;
}

Result<std::optional<FoundUpdate>> check_for_update(const UpdaterPluginSettings& settings,
                                                    const UpdaterEnvironment& environment, const CheckOptions& options,
                                                    HttpTransport& transport) {
  if (settings.endpoints.empty()) return Failure{std::string(kNoEndpoints)};
  if (!environment.executable_dir) return Failure{std::string(kNoExtractPath)};

  // An explicit target in the options overrides the build's OS, and a missing installer kind
  // becomes "unknown".
  const PlaceholderValues values{to_string(environment.running_version), options.target.value_or(environment.build.os),
                                 environment.build.arch, environment.build.installer_kind.value_or("unknown")};
  HeaderList headers;
  // The default Accept is added only when the caller's headers lack one, and the caller's headers
  // follow it.
  if (!has_header(options.headers, "accept")) headers.emplace_back("Accept", "application/json");
  headers.insert(headers.end(), options.headers.begin(), options.headers.end());

  std::optional<ReleaseManifest> manifest;
  std::string manifest_body;
  std::optional<Failure> remembered;
  const std::uint64_t limit = environment.limits.manifest_bytes;
  for (const auto& endpoint : settings.endpoints) {
    // Each endpoint gets its own deadline of manifest_time instead of sharing one across
    // endpoints.
    const TransferDeadline deadline(environment.limits.manifest_time, "the release manifest");
    const HttpRequest request{endpoint_url(endpoint, values), headers, options.timeout, options.proxy,
                              transfer_watch(options.cancel, deadline)};
    std::string body;
    bool too_large = false;
    // Only a successful answer's body is read, and only up to the limit.
    auto head = transport.get(
        request,
        [&](const HttpHead& h) {
          // Refusing here keeps the body unread; the status still comes back in the head and is
          // judged below.
          if (h.status < 200 || h.status > 299 || h.status == 204) return false;
          // An announced length above the limit is refused before any body byte arrives.
          too_large = h.content_length && *h.content_length > limit;
          return !too_large;
        },
        [&](std::span<const std::uint8_t> piece) {
          // With a limit of 1000, 900 bytes held and a 200-byte piece, too_large is set, the piece
          // is dropped and the transfer stops.
          too_large = body.size() + piece.size() > limit;
          if (!too_large) body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
          return !too_large;
        });
    if (!head) {
      // A transport failure is remembered and the next endpoint is tried; a later success clears
      // it.
      remembered = Failure{head.error()};
      continue;
    }
    const int status = head.value().status;
    // 204 means no update and ends the check at once, without asking later endpoints.
    if (status == 204) return std::optional<FoundUpdate>{};
    // Other non-2xx answers move to the next endpoint and leave any remembered failure as it was.
    if (status < 200 || status > 299) continue;
    // An oversized or unreadable body ends the whole check, whereas a manifest that fails to parse
    // only moves to the next endpoint.
    if (too_large) {
      return Failure{"error decoding response body: the manifest is larger than " + std::to_string(limit) + " bytes"};
    }
    auto document = read_manifest_body(body);
    if (!document) return Failure{document.error()};
    auto decoded = parse_manifest(document.value());
    if (!decoded) {
      remembered = Failure{decoded.error()};
      continue;
    }
    manifest = decoded.take();
    manifest_body = std::move(body);
    remembered.reset();
    break;
  }
  // The last remembered failure is reported over the generic one; kNoValidRelease remains only
  // when every endpoint answered non-2xx.
  if (remembered) return *remembered;
  if (!manifest) return Failure{std::string(kNoValidRelease)};

  // The package is selected before the offer test, so a manifest without a package for this
  // platform fails even when its version would not be offered.
  auto package =
      select_package(*manifest, platform_keys(environment.build, options.target), options.target.has_value());
  if (!package) return Failure{package.error()};
  if (!is_offered(environment.running_version, manifest->version, options.allow_downgrades)) {
    return std::optional<FoundUpdate>{};
  }

  FoundUpdate update;
  update.current_version = to_string(environment.running_version);
  update.version = manifest->version;
  if (manifest->pub_date) {
    auto date = format_rfc3339(*manifest->pub_date);
    if (!date) return Failure{"Failed to format date"};
    update.date = date.take();
  }
  update.body = manifest->notes;
  update.raw_json = std::move(manifest_body);
  update.package = package.take();
  update.limits = environment.limits;
  update.headers = options.headers;
  update.timeout = options.timeout;
  update.proxy = options.proxy;
  return std::optional<FoundUpdate>(std::move(update));
}

// Absent date and notes become JSON null; rid is the handle the caller keeps the update under.
nlohmann::json update_metadata(const FoundUpdate& update, std::uint32_t rid) {
  return {{"rid", rid},
          {"currentVersion", update.current_version},
          {"version", to_string(update.version)},
          {"date", update.date ? nlohmann::json(*update.date) : nlohmann::json(nullptr)},
          {"body", update.body ? nlohmann::json(*update.body) : nlohmann::json(nullptr)},
          // Read again from the text it came as: its depth was checked then.
          {"rawJson", nlohmann::json::parse(update.raw_json)}};
}

}  // namespace brimhale::updater
