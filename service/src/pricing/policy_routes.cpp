#include <httplib.h>

#include "auth/crypto.hpp"
#include "http/json_body.hpp"
#include "pricing/json.hpp"
#include "pricing/routes.hpp"
#include "pricing/validation.hpp"

namespace brimhale::pricing {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kOperate = http::requires_role(http::Capability::Operate, http::Scope::Property);

Reply no_such_policy() {
  return Reply::not_found("This cancellation policy does not exist.");
}

Reply list(app::Services& svc, http::Context& ctx) {
  const auto policies = svc.storage.query([&](Session& s) { return s.cancellation_policies().list(ctx.property_id); });
  auto data = Json::array();
  for (const auto& p : policies) data.push_back(to_json(p));
  return Reply::ok(std::move(data));
}

// A property always has exactly one default once it has any policy: the
// first one takes the flag, and a new default takes it from the old one.
Reply create(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto policy = read_new_policy(body->json());
  if (!policy) return policy.refusal();
  policy->id = auth::random_uuid();
  policy->property_id = ctx.property_id;
  return svc.storage.change([&](Session& s) -> Reply {
    auto& policies = s.cancellation_policies();
    if (!policies.any(ctx.property_id)) policy->is_default = true;
    if (policy->is_default) policies.clear_default(ctx.property_id);
    policies.create(*policy);
    return Reply::ok(to_json(*policy), 201);
  });
}

Reply set_default(app::Services& svc, http::Context& ctx) {
  return svc.storage.change([&](Session& s) -> Reply {
    auto& policies = s.cancellation_policies();
    auto policy = policies.find(ctx.property_id, ctx.param("id"));
    if (!policy) return no_such_policy();
    policies.clear_default(ctx.property_id);
    policies.mark_default(ctx.property_id, policy->id);
    policy->is_default = true;
    return Reply::ok(to_json(*policy));
  });
}

// Plans that named the policy fall back to the default, which is why the
// default itself cannot go.
Reply remove(app::Services& svc, http::Context& ctx) {
  return svc.storage.change([&](Session& s) -> Reply {
    auto& policies = s.cancellation_policies();
    const auto policy = policies.find(ctx.property_id, ctx.param("id"));
    if (!policy) return no_such_policy();
    if (policy->is_default) {
      return Reply::conflict(
          "The default cancellation policy cannot be deleted. Make another policy the default first.");
    }
    s.rate_plans().forget_policy(ctx.property_id, policy->id);
    policies.remove(ctx.property_id, policy->id);
    return Reply::ok({{"id", policy->id}});
  });
}

}  // namespace

void add_cancellation_policy_routes(http::Router& router, app::Services& svc) {
  router.api("GET", "/admin/cancellation-policies", kOperate, [&svc](http::Context& ctx) { return list(svc, ctx); });
  router.api("POST", "/admin/cancellation-policies", kOperate, [&svc](http::Context& ctx) { return create(svc, ctx); });
  router.api("PATCH", "/admin/cancellation-policies/{id}/set-default", kOperate,
             [&svc](http::Context& ctx) { return set_default(svc, ctx); });
  router.api("DELETE", "/admin/cancellation-policies/{id}", kOperate,
             [&svc](http::Context& ctx) { return remove(svc, ctx); });
}

}  // namespace brimhale::pricing
