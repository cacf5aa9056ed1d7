#include "media/routes.hpp"

#include "media/domain.hpp"
#include "media/image_decoder.hpp"
#include "media/image_type.hpp"
#include "media/media_folder.hpp"

namespace brimhale::media {
namespace {

using http::Reply;

Reply upload(const RouteDeps& deps, const MediaFolder& folder, http::Context& ctx) {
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
  if (auto decoded = decode_image(file.content, *type); !decoded) return decoded.refusal();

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
  router.api(
      "POST", "/admin/media/upload", http::requires_role(http::Capability::Operate, http::Scope::Property),
      [deps, folder](http::Context& ctx) { return upload(deps, *folder, ctx); },
      // Room for the multipart framing around the largest allowed file.
      static_cast<size_t>(deps.upload_limit) + 64 * 1024);
  router.raw("GET", "/media/{name}", http::kPublic, [folder](http::Context& ctx) { return serve(*folder, ctx); });
}

}  // namespace brimhale::media
