/*
 * Plain records the storage layer passes between repositories and their callers, with no behaviour
 * of their own; every time is Unix seconds, held as UnixTime.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brimhale::storage {

// Times are Unix seconds throughout the storage layer.
using UnixTime = std::int64_t;

struct Property {
  std::string id;
  std::string name;
};

struct User {
  std::string id;
  std::string email;  // stored lower-case
  std::string first_name;
  std::string last_name;
  std::string role;
  std::optional<std::string> property_id;
  std::optional<std::string> password_hash;
  // Starts false, so a default-made user is inactive until set otherwise.
  bool active = false;
};

struct RefreshToken {
  std::string token_hash;
  std::string family_id;
  std::string user_id;
  UnixTime expires_at = 0;
  // Set once the token is spent; RefreshTokenRepository::mark_used refuses a token that already
  // has this or revoked_at.
  std::optional<UnixTime> used_at;
  std::optional<UnixTime> revoked_at;
};

struct Invite {
  std::string token_hash;
  std::string user_id;
  UnixTime expires_at = 0;
  std::optional<UnixTime> used_at;
};

struct MediaFile {
  std::string name;
  std::string content_type;
  std::int64_t size = 0;
  std::string property_id;
  std::string uploaded_by;
  UnixTime created_at = 0;
};

}  // namespace brimhale::storage
