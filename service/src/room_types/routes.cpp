#include "room_types/routes.hpp"

#include <httplib.h>

#include <algorithm>

#include "auth/crypto.hpp"
#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "room_types/json.hpp"
#include "room_types/validation.hpp"

namespace brimhale::room_types {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply no_such_type() {
  return Reply::not_found("This room type does not exist.");
}
Reply no_such_image() {
  return Reply::not_found("This image does not exist for this room type.");
}

Reply slug_taken(const std::string& slug) {
  return Reply::conflict("The slug \"" + slug + "\" is already used by another room type of this property.");
}

Reply list(app::Services& svc, http::Context& ctx) {
  auto paging = http::read_paging(ctx);
  if (!paging) return paging.refusal();
  std::int64_t total = 0;
  const auto types = svc.storage.query([&](Session& s) {
    total = s.room_types().count(ctx.property_id);
    return s.room_types().list(ctx.property_id, paging->offset(), paging->page_size);
  });
  // Built outside the storage lock, which other requests are waiting for.
  auto data = Json::array();
  for (const auto& t : types) data.push_back(to_json(t));
  return Reply::paged(std::move(data), paging->meta(total));
}

Reply read(app::Services& svc, http::Context& ctx) {
  const auto type =
      svc.storage.query([&](Session& s) { return s.room_types().find(ctx.property_id, ctx.param("id")); });
  return type ? Reply::ok(to_json(*type)) : no_such_type();
}

Reply create(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  storage::RoomType fresh;
  fresh.id = auth::random_uuid();
  fresh.property_id = ctx.property_id;
  auto type = apply_body(body->json(), std::move(fresh), true);
  if (!type) return type.refusal();
  return svc.storage.change([&](Session& s) -> Reply {
    if (s.room_types().find_slug(ctx.property_id, type->slug)) return slug_taken(type->slug);
    s.room_types().create(*type);
    return Reply::ok(to_json(*s.room_types().find(ctx.property_id, type->id)), 201);
  });
}

// Reads, changes and writes back one type in a single transaction.
template <class Change>
Reply change_type(app::Services& svc, http::Context& ctx, Change&& change) {
  return svc.storage.change([&](Session& s) -> Reply {
    auto current = s.room_types().find(ctx.property_id, ctx.param("id"));
    if (!current) return no_such_type();
    http::Checked<storage::RoomType> changed = change(s, *current);
    if (!changed) return changed.refusal();
    s.room_types().update(*changed);
    return Reply::ok(to_json(*s.room_types().find(ctx.property_id, changed->id)));
  });
}

Reply update(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  return change_type(svc, ctx, [&](Session& s, const storage::RoomType& current) -> http::Checked<storage::RoomType> {
    auto type = apply_body(body->json(), current, false);
    if (!type) return type;
    const auto holder = s.room_types().find_slug(ctx.property_id, type->slug);
    if (holder && *holder != type->id) return slug_taken(type->slug);
    return type;
  });
}

// A room type is never removed: rooms, plans and bookings keep pointing at it.
Reply deactivate(app::Services& svc, http::Context& ctx) {
  return change_type(svc, ctx, [](Session&, storage::RoomType type) -> http::Checked<storage::RoomType> {
    type.is_active = false;
    return type;
  });
}

// Only addresses this service handed out for this property's uploads.
bool issued_here(app::Services& svc, Session& s, const std::string& property_id, const std::string& url) {
  auto base = svc.settings.public_url;
  if (!base.empty() && base.back() == '/') base.pop_back();
  const auto prefix = base + "/media/";
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
  const auto file = s.media().find(url.substr(prefix.size()));
  return file && file->property_id == property_id;
}

bool holds_image(const storage::RoomType& type, const std::string& image_id) {
  return std::any_of(type.images.begin(), type.images.end(), [&](const auto& i) { return i.id == image_id; });
}

Reply add_image(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto url = http::required_text(body->json(), "url", 2000);
  if (!url) return url.refusal();
  bool is_cover = false;
  if (http::present(body->json(), "isCover")) {
    auto flag = http::boolean(body->json(), "isCover");
    if (!flag) return flag.refusal();
    is_cover = *flag;
  }
  return svc.storage.change([&](Session& s) -> Reply {
    const auto type = s.room_types().find(ctx.property_id, ctx.param("id"));
    if (!type) return no_such_type();
    if (!issued_here(svc, s, ctx.property_id, *url)) {
      return Reply::bad_request("The field 'url' must be the address of an image uploaded to this property.");
    }
    // One cover per type: a new cover takes the flag from the others.
    if (is_cover) s.room_types().clear_covers(type->id);
    const storage::RoomTypeImage image{auth::random_uuid(), type->id, *url, is_cover};
    s.room_types().add_image(image);
    return Reply::ok(to_json(image), 201);
  });
}

Reply update_image(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto is_cover = http::boolean(body->json(), "isCover");
  if (!is_cover) return is_cover.refusal();
  const auto& image_id = ctx.param("imageId");
  return svc.storage.change([&](Session& s) -> Reply {
    const auto type = s.room_types().find(ctx.property_id, ctx.param("id"));
    if (!type) return no_such_type();
    if (!holds_image(*type, image_id)) return no_such_image();
    if (*is_cover) s.room_types().clear_covers(type->id);
    s.room_types().set_cover(type->id, image_id, *is_cover);
    return Reply::ok(to_json(*s.room_types().find(ctx.property_id, type->id)));
  });
}

// The file stays in the media folder: another type may show the same address.
Reply remove_image(app::Services& svc, http::Context& ctx) {
  const auto& image_id = ctx.param("imageId");
  return svc.storage.change([&](Session& s) -> Reply {
    const auto type = s.room_types().find(ctx.property_id, ctx.param("id"));
    if (!type) return no_such_type();
    if (!s.room_types().remove_image(type->id, image_id)) return no_such_image();
    return Reply::ok({{"id", image_id}});
  });
}

}  // namespace

void add_room_type_routes(http::Router& router, app::Services& svc) {
  router.api("GET", "/admin/room-types", kOperate, [&svc](http::Context& ctx) { return list(svc, ctx); });
  router.api("POST", "/admin/room-types", kOperate, [&svc](http::Context& ctx) { return create(svc, ctx); });
  router.api("GET", "/admin/room-types/{id}", kOperate, [&svc](http::Context& ctx) { return read(svc, ctx); });
  router.api("PATCH", "/admin/room-types/{id}", kOperate, [&svc](http::Context& ctx) { return update(svc, ctx); });
  router.api("DELETE", "/admin/room-types/{id}", kOperate, [&svc](http::Context& ctx) { return deactivate(svc, ctx); });
  router.api("POST", "/admin/room-types/{id}/images", kOperate,
             [&svc](http::Context& ctx) { return add_image(svc, ctx); });
  router.api("PATCH", "/admin/room-types/{id}/images/{imageId}", kOperate,
             [&svc](http::Context& ctx) { return update_image(svc, ctx); });
  router.api("DELETE", "/admin/room-types/{id}/images/{imageId}", kOperate,
             [&svc](http::Context& ctx) { return remove_image(svc, ctx); });
}

}  // namespace brimhale::room_types
