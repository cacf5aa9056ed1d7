/*
 * What the invitation routes need; every member is a reference, so the caller keeps those objects
 * alive.
 */
#pragma once

#include "auth/password.hpp"
#include "auth/tokens.hpp"
#include "common/clock.hpp"
#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::invites {

struct RouteDeps {
  storage::Storage& storage;
  const auth::PasswordHasher& passwords;
  const auth::TokenIssuer& tokens;
  const common::Clock& clock;
};

// "/invites/{token}" and "/invites/accept".
void add_invite_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::invites
