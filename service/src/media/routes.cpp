#include "media/routes.hpp"

#include "media/decode_budget.hpp"
#include "media/domain.hpp"
#include "media/image_decoder.hpp"
#include "media/image_type.hpp"
#include "media/media_folder.hpp"

namespace brimhale::media {
namespace {

using http::Reply;

// How long an upload waits for room in the decoding budget before it is
// told to come back.
constexpr auto kBudgetPatience = std::chrono::milliseconds(2000);

Reply unavailable(const std::string& message) {
  auto reply = Reply::error(503, "SERVICE_UNAVAILABLE", message);
  reply.headers.emplace_back("Retry-After", "2");
  return reply;
}

std::string mib(std::uint64_t bytes) {
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
}

// The answer to a decode that did not end whole.
Reply refused(const Decoded& d, const ImageType& type, const DecodeBudget& budget) {
  const auto size = std::to_string(d.size.width) + " by " + std::to_string(d.size.height) + " pixels";
  switch (d.result) {
    case Decode::Whole:
    case Decode::Unreadable:
      break;
    case Decode::TooManyPixels:
      return Reply::bad_request("The image in 'file' is too large: " + size + ", and at most " +
                                std::to_string(kMaxImagePixels / 1'000'000) + " million pixels are allowed.");
    case Decode::TooManyScans:
      return Reply::bad_request("The JPEG in 'file' is stored in more than " + std::to_string(kMaxJpegScans) +
                                " scans, more than any camera writes. Save it again and upload that.");
    case Decode::OverBudget:
      return Reply::bad_request("The image in 'file' is too large to decode: its " + size + " need " + mib(d.memory) +
                                ", and at most " + mib(budget.total()) +
                                " are allowed. Save it smaller, or as a baseline JPEG.");
    case Decode::Busy:
      return unavailable("The service is busy reading other images. Try again in a moment.");
    case Decode::Abandoned:
      return unavailable("The upload was stopped before it was stored. Try again in a moment.");
  }
  std::string kind = type.extension == "png" ? "PNG" : type.extension == "jpg" ? "JPEG" : "WebP";
  return Reply::bad_request("The 'file' starts like a " + kind +
                            " image but cannot be read as one: it is cut short, damaged or not an image.");
}

Reply upload(const RouteDeps& deps, DecodeBudget& budget, const MediaFolder& folder, http::Context& ctx) {
  const auto* uploaded = ctx.request.file("file");
  if (!uploaded) return Reply::bad_request("The multipart field 'file' is required.");
  const auto& file = *uploaded;
  if (file.content.empty()) return Reply::bad_request("The uploaded 'file' is empty.");
  const auto limit = deps.upload_limit;
  if (static_cast<std::int64_t>(file.content.size()) > limit) {
    return Reply::error(413, "PAYLOAD_TOO_LARGE",
                        "The file is too large: at most " + std::to_string(limit) + " bytes are allowed.");
  }
  // The client's name and declared type are ignored: the bytes decide. The
  // leading ones tell the type (415 for any other); then the whole image is
  // decoded, so a file cut short, damaged or only headed like an image is
  // refused (400) rather than stored and shown broken.
  const auto type = sniff_image(file.content);
  if (!type) return Reply::error(415, "UNSUPPORTED_MEDIA_TYPE", "The 'file' must be a JPEG, PNG or WebP image.");
  const auto* live = ctx.request.liveness.get();
  DecodeLimits limits{&budget, kBudgetPatience, [live] { return live && live->abandoned(); }};
  if (const auto decoded = decode_image(file.content, *type, limits); decoded.result != Decode::Whole) {
    return refused(decoded, *type, budget);
  }
  // Once the service is stopping (or the client has gone) nothing more is
  // written: a new instance may already be serving the data folder.
  if (live && live->abandoned()) return refused({Decode::Abandoned, {}, 0}, *type, budget);

  const auto name = folder.store(file.content, type->extension);
  if (!name) return Reply::internal();
  try {
    deps.storage.change([&](storage::Session& s) {
      s.media().create({*name, std::string(type->content_type), static_cast<std::int64_t>(file.content.size()),
                        ctx.property_id, ctx.caller->user_id, deps.clock.now()});
    });
  } catch (...) {
    folder.remove(*name);  // no file without its record
    throw;
  }
  return Reply::ok({{"url", media_url(deps.uploads.base, *name)}}, 201);
}

Reply serve(const MediaFolder& folder, http::Context& ctx) {
  auto file = folder.load(ctx.param("name"));
  if (!file) return Reply::not_found("No such file.");
  auto reply = Reply::bytes(std::move(file->bytes), file->content_type);
  reply.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return reply;
}

}  // namespace

http::Reply answer_removal(const Uploads& uploads, const domain::Outcome<Removal>& removal) {
  if (!removal) return removal.refusal();
  remove_files(uploads, *removal);
  return Reply::ok({{"id", removal->id}});
}

void add_media_routes(http::Router& router, const RouteDeps& deps) {
  auto folder = std::make_shared<MediaFolder>(deps.uploads.folder);
  auto budget = std::make_shared<DecodeBudget>(deps.decode_memory);
  router.api(
      "POST", "/admin/media/upload", http::requires_role(http::Capability::Operate, http::Scope::Property),
      [deps, folder, budget](http::Context& ctx) { return upload(deps, *budget, *folder, ctx); },
      // Room for the multipart framing around the largest allowed file.
      static_cast<size_t>(deps.upload_limit) + 64 * 1024, http::Lane::Upload);
  router.raw("GET", "/media/{name}", http::kPublic, [folder](http::Context& ctx) { return serve(*folder, ctx); });
}

}  // namespace brimhale::media
