#include "auth/routes.hpp"

#include <httplib.h>

#include <algorithm>
#include <thread>

#include "auth/accounts.hpp"
#include "http/json_body.hpp"

namespace brimhale::auth {
namespace {

using http::Reply;

http::Json pair_json(const TokenPair& pair) {
  return {{"accessToken", pair.access_token}, {"refreshToken", pair.refresh_token}};
}

Reply too_many_attempts(std::int64_t retry_after) {
  const auto minutes = std::max<std::int64_t>(1, (retry_after + 59) / 60);
  auto reply = Reply::error(429, "TOO_MANY_ATTEMPTS",
                            "Too many failed sign-in attempts. Try again in " + std::to_string(minutes) +
                                (minutes == 1 ? " minute." : " minutes."));
  reply.headers.emplace_back("Retry-After", std::to_string(retry_after));
  return reply;
}

Reply login(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto email = body->string("email");
  if (!email) return email.refusal();
  auto password = body->string("password");
  if (!password) return password.refusal();

  const auto address = ctx.raw.remote_addr;
  const auto key = normalise_email(*email);
  const auto decision = svc.throttle.check(key, address, svc.now());
  if (decision.refused) return too_many_attempts(decision.retry_after);
  if (decision.delay.count() > 0) std::this_thread::sleep_for(decision.delay);

  const auto user = svc.storage.query([&](storage::Session& s) { return s.users().find_by_email(key); });
  const bool verified = user && user->password_hash && svc.passwords.verify(*user->password_hash, *password);
  if (!user || !user->password_hash) svc.passwords.verify_nothing(*password);
  if (!verified) {
    svc.throttle.record_failure(key, address, svc.now());
    return Reply::unauthorized("Incorrect e-mail or password.");
  }
  if (!user->active) return Reply::forbidden("This account has been deactivated.");

  svc.throttle.record_success(key);
  const auto pair = svc.storage.change([&](storage::Session& s) { return svc.tokens.issue(s, *user, svc.now()); });
  auto reply = Reply::ok(pair_json(pair));
  reply.signed_in_user = user->id;
  return reply;
}

Reply refresh(app::Services& svc, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.raw.body);
  if (!body) return body.refusal();
  auto token = body->string("refreshToken");
  if (!token) return token.refusal();
  const auto renewal = svc.tokens.renew(svc.storage, *token, svc.now());
  if (!renewal.pair) return Reply::unauthorized(renewal.refusal);
  return Reply::ok(pair_json(*renewal.pair));
}

}  // namespace

void add_auth_routes(http::Router& router, app::Services& svc) {
  router.api("POST", "/auth/login", http::kPublic, [&svc](http::Context& ctx) { return login(svc, ctx); });
  router.api("POST", "/auth/refresh", http::kPublic, [&svc](http::Context& ctx) { return refresh(svc, ctx); });
}

}  // namespace brimhale::auth
