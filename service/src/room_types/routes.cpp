/*
 * Wires the "/admin/room-types" routes onto the room-type rules. Each handler first parses and
 * checks its body or query, then runs one domain call inside storage.query for reads or
 * storage.change for writes. The result passes to answer, which turns a refusal into its error
 * reply and a success into written JSON. Every route requires the Operate capability scoped to the
 * request's property, whose id comes from the context, never the body.
 */
#include "room_types/routes.hpp"

#include <functional>

#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "media/routes.hpp"
#include "room_types/domain.hpp"
#include "room_types/json.hpp"
#include "room_types/validation.hpp"

namespace brimhale::room_types {
namespace {

using http::Reply;
using storage::Session;

// One role check for all eight routes; reading and writing need the same capability.
const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

// A type with its images and attributes is about 700 bytes.
constexpr size_t kTypeBytes = 768;

// Used by every handler that answers one object; the write_json overloads let it serve both
// RoomType and RoomTypeImage, and kTypeBytes is passed as the reply's size hint.
template <class T>
Reply answer(const domain::Outcome<T>& outcome, int status = 200) {
  if (!outcome) return outcome.refusal();
  return Reply::written([&](http::JsonWriter& w) { write_json(w, *outcome); }, kTypeBytes, status);
}

Reply list(const RouteDeps& deps, http::Context& ctx) {
  auto paging = http::read_paging(ctx);
  if (!paging) return paging.refusal();
  // The page of types and the property's total count come from the same query, and the total feeds
  // paging->meta.
  const auto page = deps.storage.query(
      [&](Session& s) { return list_types(s, ctx.property_id, paging->offset(), paging->page_size); });
  // Written outside the storage lock, which other requests are waiting for.
  return Reply::written_page(
      [&](http::JsonWriter& w) {
        w.begin_array();
        // The size hint passed below is kTypeBytes per type on the page.
        for (const auto& t : page.types) write_json(w, t);
        w.end_array();
      },
      paging->meta(page.total), page.types.size() * kTypeBytes);
}

Reply read(const RouteDeps& deps, http::Context& ctx) {
  return answer(deps.storage.query([&](Session& s) { return find_type(s, ctx.property_id, ctx.param("id")); }));
}

Reply create(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // property_id is set from the context before apply_body, which never touches it, so a body
  // cannot place the type under another property.
  storage::RoomType fresh;
  fresh.property_id = ctx.property_id;
  // With creating true every field is wanted, so a required field missing from the body is
  // refused.
  auto type = apply_body(body->json(), std::move(fresh), true);
  if (!type) return type.refusal();
  // A new type answers 201; a slug clash is refused inside the change.
  return answer(deps.storage.change([&](Session& s) { return create_type(s, std::move(*type)); }), 201);
}

Reply update(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // The body is applied inside the change to the current stored type, so fields not sent keep
  // their stored values and the slug check sees the edited result.
  return answer(deps.storage.change([&](Session& s) {
    return change_type(s, ctx.property_id, ctx.param("id"),
                       [&](storage::RoomType current) { return apply_body(body->json(), std::move(current), false); });
  }));
}

Reply deactivate(const RouteDeps& deps, http::Context& ctx) {
  // DELETE only deactivates; the type stays readable with isActive false.
  return answer(deps.storage.change([&](Session& s) { return deactivate_type(s, ctx.property_id, ctx.param("id")); }));
}

Reply post_image(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto url = http::required_text(body->json(), "url", 2000);
  if (!url) return url.refusal();
  // isCover defaults to false when absent; when present it must be a boolean.
  bool is_cover = false;
  if (http::present(body->json(), "isCover")) {
    auto flag = http::boolean(body->json(), "isCover");
    if (!flag) return flag.refusal();
    is_cover = *flag;
  }
  return answer(deps.storage.change([&](Session& s) {
    // deps.uploads.base is the public address under which the url must lie.
    return add_image(s, ctx.property_id, ctx.param("id"), *url, is_cover, deps.uploads.base);
  }),
                201);
}

Reply update_image(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // Unlike on POST, isCover is read here without a presence check.
  auto is_cover = http::boolean(body->json(), "isCover");
  if (!is_cover) return is_cover.refusal();
  return answer(deps.storage.change([&](Session& s) {
    return set_image_cover(s, ctx.property_id, ctx.param("id"), ctx.param("imageId"), *is_cover);
  }));
}

Reply delete_image(const RouteDeps& deps, http::Context& ctx) {
  // The removal, together with the uploads, goes to media::answer_removal rather than answer.
  return media::answer_removal(deps.uploads, deps.storage.change([&](Session& s) {
    return remove_image(s, ctx.property_id, ctx.param("id"), ctx.param("imageId"));
  }));
}

}  // namespace

void add_room_type_routes(http::Router& router, const RouteDeps& deps) {
  using std::bind_front;
  // bind_front copies deps into each handler; the copy still refers to the same Storage through
  // its reference member.
  router.api("GET", "/admin/room-types", kOperate, bind_front(list, deps));
  router.api("POST", "/admin/room-types", kOperate, bind_front(create, deps));
  router.api("GET", "/admin/room-types/{id}", kOperate, bind_front(read, deps));
  router.api("PATCH", "/admin/room-types/{id}", kOperate, bind_front(update, deps));
  router.api("DELETE", "/admin/room-types/{id}", kOperate, bind_front(deactivate, deps));
  router.api("POST", "/admin/room-types/{id}/images", kOperate, bind_front(post_image, deps));
  router.api("PATCH", "/admin/room-types/{id}/images/{imageId}", kOperate, bind_front(update_image, deps));
  router.api("DELETE", "/admin/room-types/{id}/images/{imageId}", kOperate, bind_front(delete_image, deps));
}

}  // namespace brimhale::room_types
