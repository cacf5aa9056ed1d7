/*
 * Serves the staff-account and pending-applicant endpoints. Each handler reads and checks the JSON
 * body, runs one storage query or change that calls a staff domain function with the clock's now
 * and the invitation lifetime, and turns the result into a reply. answer is the shared end of
 * create, update and invite: it returns a refusal as it is, and otherwise sends any invitation
 * through the outbox and writes the account. Every route needs the ManageStaff capability at
 * global scope.
 */
#include "staff/routes.hpp"

#include <iostream>
#include <memory>

#include "http/json_body.hpp"
#include "http/json_fields.hpp"
#include "invites/invitations.hpp"
#include "staff/domain.hpp"

namespace brimhale::staff {
namespace {

using http::Json;
using http::Reply;
using storage::Session;

const auto kManageStaff = http::requires_role(http::Capability::ManageStaff, http::Scope::Global);

// propertyId is written as JSON null when the account has none.
Json to_json(const storage::User& u) {
  return {{"id", u.id},
          {"firstName", u.first_name},
          {"lastName", u.last_name},
          {"email", u.email},
          {"role", u.role},
          {"propertyId", u.property_id ? Json(*u.property_id) : Json(nullptr)},
          {"isActive", u.active}};
}

// Sent once the account is stored; a failed delivery is logged (never the
// link) and does not undo the account.
void send(RouteDeps& d, const std::optional<Invitation>& invitation, const std::string& user_id) {
  if (!invitation) return;
  // The link is built from console_url and the raw token. Only the message carries it; the log
  // line names just the account id and the failure text.
  const auto link = invites::invitation_link(d.console_url, invitation->token);
  const auto failure = d.outbox.send(invites::invitation_message(invitation->invitee, link));
  // An empty failure string means the outbox accepted the message.
  if (!failure.empty()) std::cerr << "invitation for account " << user_id << " not sent: " << failure << "\n";
}

Reply answer(RouteDeps& d, const domain::Outcome<Changed>& changed, int status = 200) {
  if (!changed) return changed.refusal();
  // send runs only after storage.change has returned a result, so a message goes out only for a
  // change that was stored.
  send(d, changed->invitation, changed->account.id);
  return Reply::ok(to_json(changed->account), status);
}

// Used by create, update and invite. It refuses any role but admin and staff before storage is
// touched, and the domain functions repeat the check.
http::Checked<std::string> role_field(const Json& body) {
  auto role = http::required_text(body, "role", 20);
  if (!role) return role.refusal();
  if (!is_assignable_role(*role)) return domain::invalid("The field 'role' must be admin or staff.");
  return *role;
}

Reply list(RouteDeps& d, http::Context& ctx) {
  std::optional<std::string> property;
  // An empty propertyId lists the accounts of every property.
  if (auto p = ctx.query("propertyId"); p && !p->empty()) property = *p;
  const auto accounts = d.storage.query([&](Session& s) { return list_accounts(s, property); });
  auto data = Json::array();
  for (const auto& a : accounts) data.push_back(to_json(a));
  return Reply::ok(std::move(data));
}

Reply create(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto& j = body->json();
  auto email = http::required_text(j, "email", 254);
  if (!email) return email.refusal();
  const auto at = email->find('@');
  // This is only a light check of shape: the first '@' must be neither the first nor the last
  // character, and there must be no space. For example, "a@b" passes, while "@b", "a@" and "a b@c"
  // fail.
  if (at == std::string::npos || at == 0 || at + 1 == email->size() || email->find(' ') != std::string::npos) {
    return domain::invalid("The field 'email' must be an e-mail address.");
  }
  auto first = http::required_text(j, "firstName", 100);
  if (!first) return first.refusal();
  auto last = http::required_text(j, "lastName", 100);
  if (!last) return last.refusal();
  auto role = role_field(j);
  if (!role) return role.refusal();
  auto property = http::required_text(j, "propertyId", 64);
  if (!property) return property.refusal();
  const auth::NewUser account{*email, *first, *last, *role, *property};
  return answer(
      d, d.storage.change([&](Session& s) { return create_account(s, account, d.invite_ttl, d.clock.now()); }), 201);
}

Reply update(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  const auto& j = body->json();
  StandingChange change;
  // Each field is read only when it is present, so a PATCH with {} changes nothing, yet the
  // account is still written.
  if (http::present(j, "isActive")) {
    auto active = http::boolean(j, "isActive");
    if (!active) return active.refusal();
    change.active = *active;
  }
  if (http::present(j, "role")) {
    auto role = role_field(j);
    if (!role) return role.refusal();
    change.role = *role;
  }
  if (http::present(j, "propertyId")) {
    auto property = http::required_text(j, "propertyId", 64);
    if (!property) return property.refusal();
    change.property_id = *property;
  }
  return answer(d, d.storage.change([&](Session& s) {
    // The caller's own user id goes to the domain, so it can refuse self-deactivation and
    // self-demotion.
    return update_account(s, ctx.caller->user_id, ctx.param("id"), change, d.invite_ttl, d.clock.now());
  }));
}

// DELETE switches the account off rather than removing it; the reply shows the account with
// isActive false.
Reply deactivate(RouteDeps& d, http::Context& ctx) {
  const auto account = d.storage.change(
      [&](Session& s) { return deactivate_account(s, ctx.caller->user_id, ctx.param("id"), d.clock.now()); });
  if (!account) return account.refusal();
  return Reply::ok(to_json(*account));
}

// {id} here is the applicant's id, and a 201 answer carries the new account.
Reply invite(RouteDeps& d, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto role = role_field(body->json());
  if (!role) return role.refusal();
  auto property = http::required_text(body->json(), "propertyId", 64);
  if (!property) return property.refusal();
  return answer(d, d.storage.change([&](Session& s) {
    return invite_applicant(s, ctx.param("id"), *role, *property, d.invite_ttl, d.clock.now());
  }),
                201);
}

Reply discard(RouteDeps& d, http::Context& ctx) {
  const auto removed = d.storage.change([&](Session& s) { return discard_applicant(s, ctx.param("id")); });
  if (!removed) return removed.refusal();
  return Reply::ok({{"id", *removed}});
}

}  // namespace

void add_staff_routes(http::Router& router, RouteDeps deps) {
  // RouteDeps holds references to storage, outbox and clock, so those must outlive the router. The
  // shared copy keeps console_url and invite_ttl alive for every handler.
  auto d = std::make_shared<RouteDeps>(std::move(deps));
  // Turns a plain handler function into a callable that captures the shared deps together with the
  // function pointer.
  const auto bind = [d](Reply (*handler)(RouteDeps&, http::Context&)) {
    return [d, handler](http::Context& ctx) { return handler(*d, ctx); };
  };
  router.api("GET", "/admin/staff", kManageStaff, bind(list));
  router.api("POST", "/admin/staff", kManageStaff, bind(create));
  router.api("PATCH", "/admin/staff/{id}", kManageStaff, bind(update));
  router.api("DELETE", "/admin/staff/{id}", kManageStaff, bind(deactivate));
  router.api("POST", "/admin/staff/pending/{id}/invite", kManageStaff, bind(invite));
  router.api("DELETE", "/admin/staff/pending/{id}", kManageStaff, bind(discard));
}

}  // namespace brimhale::staff
