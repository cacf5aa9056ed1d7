/*
 * Registers the rate plan endpoints, all requiring the property operate role. Handlers parse and
 * validate input before opening a storage unit of work. Listing may narrow to one room type, and
 * updating only toggles isActive. Creating stamps the property from the request context and leaves
 * create_plan to check that the room type and policy belong to it.
 */
#include <functional>

#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "pricing/domain.hpp"
#include "pricing/json.hpp"
#include "pricing/routes.hpp"
#include "pricing/validation.hpp"

namespace brimhale::pricing {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply list(storage::Storage& storage, http::Context& ctx) {
  std::optional<std::string> type;
  // An empty roomTypeId is treated as absent, so it lists every plan of the property instead of
  // none.
  if (auto t = ctx.query("roomTypeId"); t && !t->empty()) type = *t;
  const auto plans = storage.query([&](Session& s) { return list_plans(s, ctx.property_id, type); });
  auto data = Json::array();
  for (const auto& p : plans) data.push_back(to_json(p));
  return Reply::ok(std::move(data));
}

Reply create(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto plan = read_new_plan(body->json());
  if (!plan) return plan.refusal();
  // Overwrites any property chosen earlier, so plans are only created under the caller's property.
  plan->property_id = ctx.property_id;
  const auto created = storage.change([&](Session& s) { return create_plan(s, std::move(*plan)); });
  if (!created) return created.refusal();
  // Answers 201 with the stored form, including the new id.
  return Reply::ok(to_json(*created), 201);
}

Reply update(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  // Only isActive is read from this body, so other plan fields cannot change through this route.
  auto active = http::boolean(body->json(), "isActive");
  if (!active) return active.refusal();
  const auto plan =
      storage.change([&](Session& s) { return set_plan_active(s, ctx.property_id, ctx.param("id"), *active); });
  if (!plan) return plan.refusal();
  return Reply::ok(to_json(*plan));
}

Reply remove(storage::Storage& storage, http::Context& ctx) {
  const auto removed = storage.change([&](Session& s) { return remove_plan(s, ctx.property_id, ctx.param("id")); });
  if (!removed) return removed.refusal();
  // The reply echoes just the removed id.
  return Reply::ok({{"id", *removed}});
}

}  // namespace

void add_rate_plan_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  router.api("GET", "/admin/rate-plans", kOperate, bind_front(list, std::ref(storage)));
  router.api("POST", "/admin/rate-plans", kOperate, bind_front(create, std::ref(storage)));
  router.api("PATCH", "/admin/rate-plans/{id}", kOperate, bind_front(update, std::ref(storage)));
  router.api("DELETE", "/admin/rate-plans/{id}", kOperate, bind_front(remove, std::ref(storage)));
}

}  // namespace brimhale::pricing
