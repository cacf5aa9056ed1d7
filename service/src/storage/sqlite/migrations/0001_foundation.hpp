/*
 * Creates the first schema: properties seeded with two rows, users, refresh tokens grouped by
 * family, invites and media. Tokens and invites use their hash as primary key. Both are deleted
 * with their user through ON DELETE CASCADE, which acts only on connections that enforce foreign
 * keys. A user's active flag defaults to 0 and password_hash may be NULL. Media created_at
 * defaults to the current unix time.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

inline constexpr Migration k0001Foundation{1, "foundation", R"sql(
CREATE TABLE properties (
  id   TEXT PRIMARY KEY,
  name TEXT NOT NULL
);
INSERT INTO properties (id, name) VALUES
  ('b3ac1eab-5b2d-4e2a-9c1a-111111111111', 'Larkspur Hotel'),
  ('d7f2c9a4-8e31-4b7a-9f2e-222222222222', 'Willowmere Resort');

CREATE TABLE users (
  id            TEXT PRIMARY KEY,
  email         TEXT NOT NULL UNIQUE,
  first_name    TEXT NOT NULL,
  last_name     TEXT NOT NULL,
  role          TEXT NOT NULL,
  property_id   TEXT REFERENCES properties(id),
  password_hash TEXT,
  active        INTEGER NOT NULL DEFAULT 0,
  created_at    INTEGER NOT NULL
);

CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  family_id  TEXT NOT NULL,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at    INTEGER,
  revoked_at INTEGER
);
CREATE INDEX refresh_tokens_family ON refresh_tokens(family_id);

CREATE TABLE invites (
  token_hash TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at    INTEGER
);

CREATE TABLE media (
  name         TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  size         INTEGER NOT NULL,
  property_id  TEXT NOT NULL REFERENCES properties(id),
  uploaded_by  TEXT NOT NULL REFERENCES users(id),
  created_at   INTEGER NOT NULL DEFAULT (unixepoch())
);
)sql"};

}  // namespace brimhale::storage::migrations
