/*
 * Handles the two public credential endpoints. login reads the e-mail and password, asks the
 * throttle about the normalised e-mail and client address, looks the account up in a read, checks
 * the password outside any unit of work, then issues a token pair in a write. refresh passes the
 * refresh token to TokenIssuer::renew. Both answer with accessToken and refreshToken.
 */
#include "auth/routes.hpp"

#include <functional>

#include "auth/accounts.hpp"
#include "auth/domain.hpp"
#include "http/json_body.hpp"

namespace brimhale::auth {
namespace {

using http::Reply;

http::Json pair_json(const TokenPair& pair) {
  return {{"accessToken", pair.access_token}, {"refreshToken", pair.refresh_token}};
}

// Says how long the lock still holds: seconds under a minute, else minutes
// rounded up.
Reply too_many_attempts(std::int64_t retry_after) {
  // Example: 61 seconds gives (61 + 59) / 60 = 2 minutes; 59 gives "59 seconds." The header always
  // keeps the exact seconds.
  const auto minutes = (retry_after + 59) / 60;
  const auto wait = retry_after < 60 ? std::to_string(retry_after) + (retry_after == 1 ? " second." : " seconds.")
                                     : std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
  auto reply = Reply::error(429, "TOO_MANY_ATTEMPTS", "Too many failed sign-in attempts. Try again in " + wait);
  reply.headers.emplace_back("Retry-After", std::to_string(retry_after));
  return reply;
}

Reply login(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto email = body->string("email");
  if (!email) return email.refusal();
  auto password = body->string("password");
  if (!password) return password.refusal();

  const auto& address = ctx.request.client_address;
  const auto key = normalise_email(*email);
  // The attempt stays pending until failed or succeeded is called, or until it is destroyed at any
  // return below, which only releases it.
  auto attempt = deps.throttle.begin(key, address, deps.clock);
  const auto& decision = attempt.decision();
  if (decision.refused) return too_many_attempts(decision.retry_after);
  // The delay is served after admission, so the attempt already counts as pending while it sleeps.
  if (decision.delay.count() > 0) deps.clock.sleep_for(decision.delay);

  const auto found = deps.storage.query([&](storage::Session& s) { return s.users().find_by_email(key); });
  const auto user = check_sign_in(found, deps.passwords, *password);
  if (!user) {
    // Only Unauthorized counts as a failure; a deactivated account's Forbidden leaves the attempt
    // unrecorded.
    if (user.refusal().kind == domain::Refusal::Kind::Unauthorized) attempt.failed(deps.clock.now());
    return user.refusal();
  }

  attempt.succeeded();
  // The clock is read again after the slow check, so token times start when the pair is issued.
  const auto pair =
      deps.storage.change([&](storage::Session& s) { return deps.tokens.issue(s, *user, deps.clock.now()); });
  auto reply = Reply::ok(pair_json(pair));
  reply.signed_in_user = user->id;
  return reply;
}

Reply refresh(const RouteDeps& deps, http::Context& ctx) {
  auto body = http::JsonBody::parse(ctx.request.body);
  if (!body) return body.refusal();
  auto token = body->string("refreshToken");
  if (!token) return token.refusal();
  const auto pair = deps.tokens.renew(deps.storage, *token, deps.clock.now());
  if (!pair) return pair.refusal();
  return Reply::ok(pair_json(*pair));
}

}  // namespace

void add_auth_routes(http::Router& router, const RouteDeps& deps) {
  router.api("POST", "/auth/login", http::kPublic, std::bind_front(login, deps), http::kCredentialsBodyLimit);
  router.api("POST", "/auth/refresh", http::kPublic, std::bind_front(refresh, deps), http::kCredentialsBodyLimit);
}

}  // namespace brimhale::auth
