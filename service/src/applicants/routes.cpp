/*
 * Registers the public application form and the staff list of pending applicants. The public call
 * is rate-limited per client address under an "apply|" key in the shared public limiter, validates
 * every field, and stores through applicants::apply in one change. The list call needs the global
 * ManageStaff capability and reads every pending row.
 */
#include "applicants/routes.hpp"

#include "applicants/domain.hpp"
#include "http/json_body.hpp"
#include "http/json_fields.hpp"

namespace brimhale::applicants {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kManageStaff = http::requires_role(http::Capability::ManageStaff, http::Scope::Global);

Reply submit(RouteDeps& d, http::Context& ctx) {
  std::int64_t retry_after = 0;
  // allow fills retry_after when it refuses, and that value is passed on in the Retry-After
  // header.
  if (!d.public_calls.allow("apply|" + ctx.request.client_address, d.clock.now(), retry_after)) {
    auto reply = Reply::error(429, "TOO_MANY_ATTEMPTS", "Too many requests. Try again later.");
    reply.headers.emplace_back("Retry-After", std::to_string(retry_after));
    return reply;
  }
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto& j = body->json();
  auto first = http::required_text(j, "firstName", 100);
  if (!first) return first.refusal();
  auto last = http::required_text(j, "lastName", 100);
  if (!last) return last.refusal();
  auto email = http::required_text(j, "email", 254);
  if (!email) return email.refusal();
  const auto at = email->find('@');
  // A light shape check: "a@b" passes, while "@b", "a@" and "a b@c" are refused.
  if (at == std::string::npos || at == 0 || at + 1 == email->size() || email->find(' ') != std::string::npos) {
    return domain::invalid("The field 'email' must be an e-mail address.");
  }
  // An absent phone is accepted; the stored value is then empty rather than a refusal.
  auto phone = http::optional_text(j, "phone", 32);
  if (!phone) return phone.refusal();
  d.storage.change([&](Session& s) { apply(s, {*first, *last, *email, *phone}, d.clock.now()); });
  // 202 with received:true comes back whether or not apply stored anything, which keeps known
  // e-mails hidden.
  return Reply::ok({{"received", true}}, 202);
}

Reply list(RouteDeps& d, http::Context&) {
  const auto rows = d.storage.query([](Session& s) { return pending(s); });
  auto data = Json::array();
  for (const auto& a : rows) {
    data.push_back({{"id", a.id},
                    {"firstName", a.first_name},
                    {"lastName", a.last_name},
                    {"email", a.email},
                    {"phone", a.phone ? Json(*a.phone) : Json(nullptr)}});
  }
  return Reply::ok(std::move(data));
}

}  // namespace

void add_applicant_routes(http::Router& router, RouteDeps deps) {
  auto d = std::make_shared<RouteDeps>(std::move(deps));
  router.api("POST", "/applicants", http::kPublic, [d](http::Context& ctx) { return submit(*d, ctx); });
  router.api("GET", "/admin/staff/pending", kManageStaff, [d](http::Context& ctx) { return list(*d, ctx); });
}

}  // namespace brimhale::applicants
