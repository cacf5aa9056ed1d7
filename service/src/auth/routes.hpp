/*
 * Declares the auth routes and the references they share; handlers keep RouteDeps by value, so all
 * five referenced objects must outlive the router.
 */
#pragma once

#include "auth/password.hpp"
#include "auth/throttle.hpp"
#include "auth/tokens.hpp"
#include "common/clock.hpp"
#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::auth {

struct RouteDeps {
  storage::Storage& storage;
  const PasswordHasher& passwords;
  const TokenIssuer& tokens;
  LoginThrottle& throttle;
  const common::Clock& clock;
};

// "/auth/login" and "/auth/refresh".
void add_auth_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::auth
