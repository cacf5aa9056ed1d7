#include "media/routes.hpp"

#include <httplib.h>

#include "media/image_type.hpp"
#include "media/media_folder.hpp"

namespace brimhale::media {
namespace {

using http::Reply;

Reply upload(app::Services& svc, const MediaFolder& folder, http::Context& ctx) {
  if (!ctx.raw.is_multipart_form_data() || !ctx.raw.has_file("file")) {
    return Reply::bad_request("The multipart field 'file' is required.");
  }
  const auto file = ctx.raw.get_file_value("file");
  if (file.content.empty()) return Reply::bad_request("The uploaded 'file' is empty.");
  const auto limit = svc.settings.upload_limit;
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
    svc.storage.change([&](storage::Session& s) {
      s.media().create({*name, std::string(type->content_type), static_cast<std::int64_t>(file.content.size()),
                        ctx.property_id, ctx.caller->user_id});
    });
  } catch (...) {
    folder.remove(*name);  // no file without its record
    throw;
  }
  auto base = svc.settings.public_url;
  if (!base.empty() && base.back() == '/') base.pop_back();
  return Reply::ok({{"url", base + "/media/" + *name}}, 201);
}

Reply serve(const MediaFolder& folder, http::Context& ctx) {
  auto file = folder.load(ctx.param("name"));
  if (!file) return Reply::not_found("No such file.");
  auto reply = Reply::bytes(std::move(file->bytes), file->content_type);
  reply.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return reply;
}

}  // namespace

void add_media_routes(http::Router& router, app::Services& svc) {
  auto folder = std::make_shared<MediaFolder>(svc.settings.data_dir / "media");
  router.api("POST", "/admin/media/upload", http::requires_role(http::Capability::Operate, http::Scope::Property),
             [&svc, folder](http::Context& ctx) { return upload(svc, *folder, ctx); });
  router.raw("GET", "/media/{name}", http::kPublic, [folder](http::Context& ctx) { return serve(*folder, ctx); });
}

}  // namespace brimhale::media
