#include "media/routes.hpp"

#include "media/domain.hpp"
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
  // The client's name and declared type are ignored: the bytes decide.
  const auto type = sniff_image(file.content);
  if (!type) return Reply::error(415, "UNSUPPORTED_MEDIA_TYPE", "The 'file' must be a JPEG, PNG or WebP image.");

  const auto name = folder.store(file.content, type->extension);
  if (!name) return Reply::internal();
  try {
    deps.storage.change([&](storage::Session& s) {
      s.media().create({*name, std::string(type->content_type), static_cast<std::int64_t>(file.content.size()),
                        ctx.property_id, ctx.caller->user_id});
    });
  } catch (...) {
    folder.remove(*name);  // no file without its record
    throw;
  }
  return Reply::ok({{"url", media_url(deps.media_base, *name)}}, 201);
}

Reply serve(const MediaFolder& folder, http::Context& ctx) {
  auto file = folder.load(ctx.param("name"));
  if (!file) return Reply::not_found("No such file.");
  auto reply = Reply::bytes(std::move(file->bytes), file->content_type);
  reply.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return reply;
}

}  // namespace

void add_media_routes(http::Router& router, const RouteDeps& deps) {
  auto folder = std::make_shared<MediaFolder>(deps.folder);
  router.api("POST", "/admin/media/upload", http::requires_role(http::Capability::Operate, http::Scope::Property),
             [deps, folder](http::Context& ctx) { return upload(deps, *folder, ctx); });
  router.raw("GET", "/media/{name}", http::kPublic, [folder](http::Context& ctx) { return serve(*folder, ctx); });
}

}  // namespace brimhale::media
