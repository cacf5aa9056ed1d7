#include "invites/routes.hpp"

#include <httplib.h>

#include "auth/crypto.hpp"
#include "http/json_body.hpp"

namespace brimhale::invites {
namespace {

using http::Reply;

// Why an invitation cannot be used, or nullopt when it can.
std::optional<Reply> unusable(const std::optional<storage::Invite>& invite, std::int64_t now) {
  if (!invite) return Reply::not_found("This invitation does not exist.");
  if (invite->used_at) return Reply::error(410, "INVITE_USED", "This invitation has already been used.");
  if (invite->expires_at <= now) return Reply::error(410, "INVITE_EXPIRED", "This invitation has expired.");
  return std::nullopt;
}

Reply info(app::Services& svc, http::Context& ctx) {
  const auto hash = auth::sha256_hex(ctx.param("token"));
  return svc.storage.query([&](storage::Session& s) -> Reply {
    const auto invite = s.invites().find(hash);
    if (auto refusal = unusable(invite, svc.now())) return *refusal;
    const auto user = s.users().find_by_id(invite->user_id);
    if (!user) return Reply::not_found("This invitation does not exist.");
    http::Json data{{"firstName", user->first_name}, {"role", user->role}};
    if (user->property_id) {
      if (auto property = s.properties().find(*user->property_id)) data["propertyName"] = property->name;
    }
    return Reply::ok(data);
  });
}

Reply accept(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto token = body->string("token");
  if (!token) return token.refusal();
  auto password = body->string("password");
  if (!password) return password.refusal();
  auto confirm = body->string("confirmPassword");
  if (!confirm) return confirm.refusal();
  if (*password != *confirm) return Reply::bad_request("Passwords do not match ('confirmPassword').");
  if (auto weak = auth::password_policy_error(*password)) return Reply::bad_request(*weak);

  const auto hash = auth::sha256_hex(*token);
  // Refuse before spending the hashing time on a dead invitation.
  if (auto refusal =
          unusable(svc.storage.query([&](storage::Session& s) { return s.invites().find(hash); }), svc.now())) {
    return *refusal;
  }
  const auto password_hash = svc.passwords.hash(*password);
  if (!password_hash) return Reply::internal();

  return svc.storage.change([&](storage::Session& s) -> Reply {
    const auto invite = s.invites().find(hash);
    if (auto refusal = unusable(invite, svc.now())) return *refusal;
    // Conditional, so two accepts of one invitation cannot both succeed.
    if (!s.invites().consume(hash, svc.now())) {
      return Reply::error(410, "INVITE_USED", "This invitation has already been used.");
    }
    auto user = s.users().find_by_id(invite->user_id);
    if (!user) return Reply::not_found("This invitation does not exist.");
    s.users().set_password(user->id, *password_hash, true);
    user->active = true;
    const auto pair = svc.tokens.issue(s, *user, svc.now());
    auto reply = Reply::ok({{"accessToken", pair.access_token}, {"refreshToken", pair.refresh_token}});
    reply.signed_in_user = user->id;
    return reply;
  });
}

}  // namespace

void add_invite_routes(http::Router& router, app::Services& svc) {
  router.api("GET", "/invites/{token}", http::kPublic, [&svc](http::Context& ctx) { return info(svc, ctx); });
  router.api("POST", "/invites/accept", http::kPublic, [&svc](http::Context& ctx) { return accept(svc, ctx); });
}

}  // namespace brimhale::invites
