/*
 * Adds nullable contact and check-in columns to properties, indexes users by property and refresh
 * tokens and invites by user, and creates kept_values, the key-value table that SqliteKeptValues
 * reads and upserts.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

inline constexpr Migration k0005StaffSettings{5, "staff and settings", R"sql(
ALTER TABLE properties ADD COLUMN contact_email TEXT;
ALTER TABLE properties ADD COLUMN contact_phone TEXT;
ALTER TABLE properties ADD COLUMN address TEXT;
ALTER TABLE properties ADD COLUMN check_in_time TEXT;
ALTER TABLE properties ADD COLUMN check_out_time TEXT;

CREATE INDEX users_property ON users(property_id);
CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id);
CREATE INDEX invites_user ON invites(user_id);

CREATE TABLE kept_values (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql"};

}  // namespace brimhale::storage::migrations
