/*
 * Registers the admin HTTP endpoints for offers, event types and the gallery, and turns each
 * request into a domain call. Each handler first checks the body or query outside storage. It then
 * runs the domain function inside deps.storage.change for writes or deps.storage.query for reads.
 * The resulting Outcome maps to a Reply: a refusal becomes its error reply and a value is
 * serialized with to_json. Every route needs the Operate capability scoped to the property of the
 * request context, and that property id scopes every storage call.
 */
#include "content/routes.hpp"

#include <functional>

#include "content/domain.hpp"
#include "content/json.hpp"
#include "content/validation.hpp"
#include "http/json_body.hpp"
#include "http/paging.hpp"
#include "http/reorder_body.hpp"
#include "media/routes.hpp"

namespace brimhale::content {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

// Staff keep the public content as admins do.
const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

template <class T>
Reply answer(const domain::Outcome<T>& outcome, int status = 200) {
  // A refusal short-circuits to its own reply; status applies only to success, so creates pass
  // 201.
  if (!outcome) return outcome.refusal();
  return Reply::ok(to_json(*outcome), status);
}

template <class T>
Reply answer_list(const std::vector<T>& rows) {
  // Builds a bare JSON array of serialized rows with no paging metadata.
  auto data = Json::array();
  for (const auto& r : rows) data.push_back(to_json(r));
  return Reply::ok(std::move(data));
}

template <class T>
Reply answer_list(const domain::Outcome<std::vector<T>>& outcome) {
  // Used for reorders, whose outcome is either the re-read list or a refusal.
  if (!outcome) return outcome.refusal();
  return answer_list(*outcome);
}

Reply removed_offer(const domain::Outcome<std::string>& outcome) {
  if (!outcome) return outcome.refusal();
  // Offers carry no upload, so the reply is just the removed id.
  return Reply::ok({{"id", *outcome}});
}

Reply offer_list(const RouteDeps& deps, http::Context& ctx) {
  // Paging is read before storage is touched, so a bad value refuses without a query.
  auto paging = http::read_paging(ctx);
  if (!paging) return paging.refusal();
  const auto page = deps.storage.query(
      [&](Session& s) { return list_offers(s, ctx.property_id, paging->offset(), paging->page_size); });
  auto data = Json::array();
  for (const auto& o : page.offers) data.push_back(to_json(o));
  // page.total counts the whole property, which lets the paging meta report pages beyond this one.
  return Reply::paged(std::move(data), paging->meta(page.total));
}

Reply offer_create(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  storage::Offer fresh;
  // The property comes from the request context, never from the body. It is set before the body is
  // applied so that the created offer names it.
  fresh.property_id = ctx.property_id;
  auto offer = apply_offer_body(body->json(), std::move(fresh), true);
  if (!offer) return offer.refusal();
  return answer(deps.storage.change([&](Session& s) { return create_offer(s, std::move(*offer)); }), 201);
}

Reply offer_update(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  return answer(deps.storage.change([&](Session& s) {
    // The edit runs in the same change as the read and the write, on the stored offer. With
    // creating=false, only fields present in the body are applied.
    return change_offer(s, ctx.property_id, ctx.param("id"), [&](storage::Offer current) {
      return apply_offer_body(body->json(), std::move(current), false);
    });
  }));
}

Reply offer_delete(const RouteDeps& deps, http::Context& ctx) {
  return removed_offer(
      deps.storage.change([&](Session& s) { return remove_offer(s, ctx.property_id, ctx.param("id")); }));
}

Reply event_type_list(const RouteDeps& deps, http::Context& ctx) {
  return answer_list(deps.storage.query([&](Session& s) { return list_event_types(s, ctx.property_id); }));
}

Reply event_type_create(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto type = read_new_event_type(body->json());
  if (!type) return type.refusal();
  // Set after reading, because read_new_event_type builds a fresh record that does not name its
  // property.
  type->property_id = ctx.property_id;
  return answer(
      deps.storage.change([&](Session& s) { return create_event_type(s, std::move(*type), deps.uploads.base); }), 201);
}

Reply event_type_delete(const RouteDeps& deps, http::Context& ctx) {
  // The domain result and the upload settings go together to media::answer_removal, which builds
  // the reply.
  return media::answer_removal(deps.uploads, deps.storage.change([&](Session& s) {
    return remove_event_type(s, ctx.property_id, ctx.param("id"));
  }));
}

Reply event_type_reorder(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // Items are parsed before the transaction; their ids and positions are checked later by the
  // ordering rule.
  auto items = http::read_reorder_items(body->json());
  if (!items) return items.refusal();
  return answer_list(deps.storage.change([&](Session& s) { return reorder_event_types(s, ctx.property_id, *items); }));
}

Reply gallery_list(const RouteDeps& deps, http::Context& ctx) {
  // A bad category refuses before storage is queried.
  auto category = read_category_filter(ctx.query("category"));
  if (!category) return category.refusal();
  return answer_list(deps.storage.query([&](Session& s) { return list_gallery(s, ctx.property_id, *category); }));
}

Reply gallery_create(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto image = read_new_gallery_image(body->json());
  if (!image) return image.refusal();
  image->property_id = ctx.property_id;
  return answer(
      deps.storage.change([&](Session& s) { return create_gallery_image(s, std::move(*image), deps.uploads.base); }),
      201);
}

Reply gallery_delete(const RouteDeps& deps, http::Context& ctx) {
  return media::answer_removal(deps.uploads, deps.storage.change([&](Session& s) {
    return remove_gallery_image(s, ctx.property_id, ctx.param("id"));
  }));
}

Reply gallery_reorder(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto items = http::read_reorder_items(body->json());
  if (!items) return items.refusal();
  return answer_list(deps.storage.change([&](Session& s) { return reorder_gallery(s, ctx.property_id, *items); }));
}

}  // namespace

// bind_front stores its own copy of deps in each handler. Each copy still refers to the same
// Storage, since RouteDeps holds it by reference.
void add_content_routes(http::Router& router, const RouteDeps& deps) {
  using std::bind_front;
  router.api("GET", "/admin/offers", kOperate, bind_front(offer_list, deps));
  router.api("POST", "/admin/offers", kOperate, bind_front(offer_create, deps));
  router.api("PATCH", "/admin/offers/{id}", kOperate, bind_front(offer_update, deps));
  router.api("DELETE", "/admin/offers/{id}", kOperate, bind_front(offer_delete, deps));
  // "reorder" before "{id}": the first route whose path and method match wins.
  router.api("GET", "/admin/event-types", kOperate, bind_front(event_type_list, deps));
  router.api("POST", "/admin/event-types", kOperate, bind_front(event_type_create, deps));
  router.api("PATCH", "/admin/event-types/reorder", kOperate, bind_front(event_type_reorder, deps));
  router.api("DELETE", "/admin/event-types/{id}", kOperate, bind_front(event_type_delete, deps));
  router.api("GET", "/admin/gallery", kOperate, bind_front(gallery_list, deps));
  router.api("POST", "/admin/gallery", kOperate, bind_front(gallery_create, deps));
  router.api("PATCH", "/admin/gallery/reorder", kOperate, bind_front(gallery_reorder, deps));
  router.api("DELETE", "/admin/gallery/{id}", kOperate, bind_front(gallery_delete, deps));
}

}  // namespace brimhale::content
