/*
 * Exposes the public invitation routes: one reports who an invitation is for, the other checks a
 * new password, accepts the invitation and returns tokens. Both look invitations up by the SHA-256
 * of the raw token.
 */
#include "invites/routes.hpp"

#include <functional>

#include "common/crypto.hpp"
#include "http/json_body.hpp"
#include "invites/domain.hpp"

namespace brimhale::invites {
namespace {

using http::Reply;

Reply info(const RouteDeps& deps, http::Context& ctx) {
  // The token in the path is hashed because storage is searched by hash only.
  const auto hash = common::sha256_hex(ctx.param("token"));
  const auto invitee = deps.storage.query([&](storage::Session& s) { return invitee_of(s, hash, deps.clock.now()); });
  if (!invitee) return invitee.refusal();
  http::Json data{{"firstName", invitee->first_name}, {"role", invitee->role}};
  if (invitee->property_name) data["propertyName"] = *invitee->property_name;
  return Reply::ok(data);
}

Reply accept(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto token = body->string("token");
  if (!token) return token.refusal();
  auto password = body->string("password");
  if (!password) return password.refusal();
  auto confirm = body->string("confirmPassword");
  if (!confirm) return confirm.refusal();
  // Each field refusal returns at once, so the reply names the first problem found.
  if (*password != *confirm) return Reply::bad_request("Passwords do not match ('confirmPassword').");
  if (auto weak = auth::password_policy_error(*password)) return Reply::bad_request(*weak);

  const auto hash = common::sha256_hex(*token);
  // Refuse before spending the hashing time on a dead invitation.
  const auto invite = deps.storage.query([&](storage::Session& s) { return s.invites().find(hash); });
  if (auto refusal = unusable(invite, deps.clock.now())) return *refusal;
  const auto password_hash = deps.passwords.hash(*password);
  if (!password_hash) return Reply::internal();

  // The invitation is checked again inside the change, since another accept may have used it after
  // the pre-check.
  const auto accepted = deps.storage.change(
      [&](storage::Session& s) { return accept_invitation(s, deps.tokens, hash, *password_hash, deps.clock.now()); });
  if (!accepted) return accepted.refusal();
  auto reply =
      Reply::ok({{"accessToken", accepted->tokens.access_token}, {"refreshToken", accepted->tokens.refresh_token}});
  reply.signed_in_user = accepted->user_id;
  return reply;
}

}  // namespace

void add_invite_routes(http::Router& router, const RouteDeps& deps) {
  // bind_front copies deps into each handler; its members are references, so the storage, hasher,
  // issuer and clock must outlive the router.
  router.api("GET", "/invites/{token}", http::kPublic, std::bind_front(info, deps));
  router.api("POST", "/invites/accept", http::kPublic, std::bind_front(accept, deps));
}

}  // namespace brimhale::invites
