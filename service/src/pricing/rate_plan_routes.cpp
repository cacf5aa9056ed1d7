#include <httplib.h>

#include "auth/crypto.hpp"
#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "pricing/json.hpp"
#include "pricing/routes.hpp"
#include "pricing/validation.hpp"

namespace brimhale::pricing {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply no_such_plan() {
  return Reply::not_found("This rate plan does not exist.");
}

Reply list(app::Services& svc, http::Context& ctx) {
  std::optional<std::string> type;
  if (auto t = ctx.query("roomTypeId"); t && !t->empty()) type = *t;
  const auto plans = svc.storage.query([&](Session& s) { return s.rate_plans().list(ctx.property_id, type); });
  auto data = Json::array();
  for (const auto& p : plans) data.push_back(to_json(p));
  return Reply::ok(std::move(data));
}

Reply create(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto plan = read_new_plan(body->json());
  if (!plan) return plan.refusal();
  plan->id = auth::random_uuid();
  plan->property_id = ctx.property_id;
  return svc.storage.change([&](Session& s) -> Reply {
    if (!s.room_types().find(ctx.property_id, plan->room_type_id)) {
      return Reply::bad_request("The field 'roomTypeId' must name a room type of this property.");
    }
    if (plan->cancellation_policy_id &&
        !s.cancellation_policies().find(ctx.property_id, *plan->cancellation_policy_id)) {
      return Reply::bad_request("The field 'cancellationPolicyId' must name a cancellation policy of this property.");
    }
    s.rate_plans().create(*plan);
    return Reply::ok(to_json(*plan), 201);
  });
}

// Only switching a plan on or off; its other fields are set at creation.
Reply update(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto active = http::boolean(body->json(), "isActive");
  if (!active) return active.refusal();
  return svc.storage.change([&](Session& s) -> Reply {
    if (!s.rate_plans().set_active(ctx.property_id, ctx.param("id"), *active)) return no_such_plan();
    return Reply::ok(to_json(*s.rate_plans().find(ctx.property_id, ctx.param("id"))));
  });
}

Reply remove(app::Services& svc, http::Context& ctx) {
  const bool removed =
      svc.storage.change([&](Session& s) { return s.rate_plans().remove(ctx.property_id, ctx.param("id")); });
  return removed ? Reply::ok({{"id", ctx.param("id")}}) : no_such_plan();
}

}  // namespace

void add_rate_plan_routes(http::Router& router, app::Services& svc) {
  router.api("GET", "/admin/rate-plans", kOperate, [&svc](http::Context& ctx) { return list(svc, ctx); });
  router.api("POST", "/admin/rate-plans", kOperate, [&svc](http::Context& ctx) { return create(svc, ctx); });
  router.api("PATCH", "/admin/rate-plans/{id}", kOperate, [&svc](http::Context& ctx) { return update(svc, ctx); });
  router.api("DELETE", "/admin/rate-plans/{id}", kOperate, [&svc](http::Context& ctx) { return remove(svc, ctx); });
}

}  // namespace brimhale::pricing
