#pragma once

#include <cstdint>
#include <functional>

#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/throttle.hpp"
#include "auth/tokens.hpp"
#include "config/settings.hpp"
#include "invites/outbox.hpp"
#include "storage/storage.hpp"

namespace brimhale::app {

// What the resource modules share; each module's routes take it whole.
struct Services {
  const config::Settings& settings;
  storage::Storage& storage;
  const auth::PasswordHasher& passwords;
  const auth::TokenIssuer& tokens;
  auth::LoginThrottle& throttle;
  invites::Outbox& outbox;
  std::function<std::int64_t()> now;  // Unix seconds
};

}  // namespace brimhale::app
