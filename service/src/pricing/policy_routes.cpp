/*
 * Registers the cancellation policy endpoints. Each is bound to the shared storage and guarded by
 * the property operate role. A handler parses and validates outside storage, then runs the domain
 * call inside storage.change or storage.query. The property id comes from the request context, and
 * refusals from any step are returned as the reply.
 */
#include <functional>

#include "http/json_body.hpp"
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
  const auto policies = storage.query([&](Session& s) { return list_policies(s, ctx.property_id); });
  auto data = Json::array();
  for (const auto& p : policies) data.push_back(to_json(p));
  return Reply::ok(std::move(data));
}

Reply create(storage::Storage& storage, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto policy = read_new_policy(body->json());
  if (!policy) return policy.refusal();
  // Set after validation, so the body has no say in which property receives the policy.
  // create_policy then decides the final default flag.
  policy->property_id = ctx.property_id;
  const auto created = storage.change([&](Session& s) { return create_policy(s, std::move(*policy)); });
  if (!created) return created.refusal();
  return Reply::ok(to_json(*created), 201);
}

Reply set_default(storage::Storage& storage, http::Context& ctx) {
  const auto policy =
      storage.change([&](Session& s) { return make_default_policy(s, ctx.property_id, ctx.param("id")); });
  if (!policy) return policy.refusal();
  return Reply::ok(to_json(*policy));
}

Reply remove(storage::Storage& storage, http::Context& ctx) {
  const auto removed = storage.change([&](Session& s) { return remove_policy(s, ctx.property_id, ctx.param("id")); });
  if (!removed) return removed.refusal();
  // Deleting a default policy comes back here as a conflict refusal rather than a removed id.
  return Reply::ok({{"id", *removed}});
}

}  // namespace

void add_cancellation_policy_routes(http::Router& router, storage::Storage& storage) {
  using std::bind_front;
  // std::ref makes each bound handler hold a reference to the one storage instead of a copy of it.
  router.api("GET", "/admin/cancellation-policies", kOperate, bind_front(list, std::ref(storage)));
  router.api("POST", "/admin/cancellation-policies", kOperate, bind_front(create, std::ref(storage)));
  router.api("PATCH", "/admin/cancellation-policies/{id}/set-default", kOperate,
             bind_front(set_default, std::ref(storage)));
  router.api("DELETE", "/admin/cancellation-policies/{id}", kOperate, bind_front(remove, std::ref(storage)));
}

}  // namespace brimhale::pricing
