/*
 * Serves the admin menu endpoints over the menu domain functions. Each write handler parses and
 * checks the JSON body before any unit of work opens, then runs one domain call inside
 * storage.change; the list uses storage.query instead. The resulting Outcome becomes a Reply:
 * refusals pass through as they are, and results go out through to_json. Creates answer 201,
 * deletes answer only the removed id, and every route needs the Operate capability at property
 * scope.
 */
#include "menu/routes.hpp"

#include <functional>

#include "http/json_body.hpp"
#include "http/reorder_body.hpp"
#include "menu/domain.hpp"
#include "menu/json.hpp"
#include "menu/validation.hpp"

namespace brimhale::menu {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

// Staff keep the menu as admins do.
const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

// A refused outcome becomes its own reply; otherwise the value is rendered with the to_json
// overload for T, so T needs such an overload.
template <class T>
Reply answer(const domain::Outcome<T>& outcome, int status = 200) {
  if (!outcome) return outcome.refusal();
  return Reply::ok(to_json(*outcome), status);
}

Reply answer_list(const std::vector<storage::MenuCategory>& categories) {
  auto data = Json::array();
  for (const auto& c : categories) data.push_back(to_json(c));
  return Reply::ok(std::move(data));
}

Reply removed(const domain::Outcome<std::string>& outcome) {
  if (!outcome) return outcome.refusal();
  return Reply::ok({{"id", *outcome}});
}

// Only reads, so it goes through query rather than change.
Reply category_list(storage::Storage& storage, http::Context& ctx) {
  return answer_list(storage.query([&](Session& s) { return list_menu(s, ctx.property_id); }));
}

Reply category_create(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // The property comes from the request context, so a body cannot place the category in another
  // property; creating=true makes the name required.
  storage::MenuCategory fresh;
  fresh.property_id = ctx.property_id;
  auto category = apply_category_body(body->json(), std::move(fresh), true);
  if (!category) return category.refusal();
  return answer(storage.change([&](Session& s) { return create_category(s, std::move(*category)); }), 201);
}

Reply category_update(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // The edit is handed the stored row and, with creating=false, overwrites only the fields the
  // body sends.
  return answer(storage.change([&](Session& s) {
    return change_category(s, ctx.property_id, ctx.param("id"), [&](storage::MenuCategory current) {
      return apply_category_body(body->json(), std::move(current), false);
    });
  }));
}

Reply category_reorder(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // Placements are read and checked before the unit of work, so a malformed list never reaches
  // storage.
  auto items = http::read_reorder_items(body->json());
  if (!items) return items.refusal();
  const auto categories = storage.change([&](Session& s) { return reorder_categories(s, ctx.property_id, *items); });
  if (!categories) return categories.refusal();
  // Answers the whole reordered list of categories, each with its items.
  return answer_list(*categories);
}

Reply category_delete(storage::Storage& storage, http::Context& ctx) {
  return removed(storage.change([&](Session& s) { return remove_category(s, ctx.property_id, ctx.param("id")); }));
}

Reply item_create(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // Starts from a default item; unlike category_create, nothing of the property or category is set
  // here, since both go to create_item from the context and path.
  auto item = apply_item_body(body->json(), {}, true);
  if (!item) return item.refusal();
  return answer(storage.change([&](Session& s) {
    return create_item(s, ctx.property_id, ctx.param("categoryId"), std::move(*item));
  }),
                201);
}

Reply item_update(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  return answer(storage.change([&](Session& s) {
    return change_item(
        s, ctx.property_id, ctx.param("categoryId"), ctx.param("itemId"),
        [&](storage::MenuItem current) { return apply_item_body(body->json(), std::move(current), false); });
  }));
}

Reply item_reorder(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto items = http::read_reorder_items(body->json());
  if (!items) return items.refusal();
  return answer(
      storage.change([&](Session& s) { return reorder_items(s, ctx.property_id, ctx.param("categoryId"), *items); }));
}

Reply item_delete(storage::Storage& storage, http::Context& ctx) {
  return removed(storage.change(
      [&](Session& s) { return remove_item(s, ctx.property_id, ctx.param("categoryId"), ctx.param("itemId")); }));
}

}  // namespace

void add_menu_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  // Fixes the shared Storage as each handler's first argument by reference, so the Storage must
  // outlive the router.
  const auto with = [&](auto handler) { return bind_front(handler, std::ref(storage)); };
  // The "reorder" routes come before the "{id}" ones: the first route whose
  // path and method match wins.
  router.api("GET", "/admin/menu-categories", kOperate, with(category_list));
  router.api("POST", "/admin/menu-categories", kOperate, with(category_create));
  router.api("PATCH", "/admin/menu-categories/reorder", kOperate, with(category_reorder));
  router.api("PATCH", "/admin/menu-categories/{id}", kOperate, with(category_update));
  // Deletes live under a separate "/permanent" path rather than a bare DELETE on the resource.
  router.api("DELETE", "/admin/menu-categories/{id}/permanent", kOperate, with(category_delete));
  router.api("POST", "/admin/menu-categories/{categoryId}/items", kOperate, with(item_create));
  router.api("PATCH", "/admin/menu-categories/{categoryId}/items/reorder", kOperate, with(item_reorder));
  router.api("PATCH", "/admin/menu-categories/{categoryId}/items/{itemId}", kOperate, with(item_update));
  router.api("DELETE", "/admin/menu-categories/{categoryId}/items/{itemId}/permanent", kOperate, with(item_delete));
}

}  // namespace brimhale::menu
