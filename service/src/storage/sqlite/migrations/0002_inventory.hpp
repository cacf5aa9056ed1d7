/*
 * Adds the room inventory: a currency column on properties with a fixed default, room types that
 * are unique by slug within a property, their images, and individual rooms. Room images are
 * deleted with their room type by cascade; rooms are not. room_number compares without case, so
 * within one property 101a and 101A collide on the unique key, while another property may reuse
 * either number.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

inline constexpr Migration k0002Inventory{2, "inventory", R"sql(
ALTER TABLE properties ADD COLUMN currency TEXT NOT NULL DEFAULT 'KES';

CREATE TABLE room_types (
  id                TEXT PRIMARY KEY,
  property_id       TEXT NOT NULL REFERENCES properties(id),
  slug              TEXT NOT NULL,
  name              TEXT NOT NULL,
  description       TEXT,
  bed_type          TEXT,
  bed_configuration TEXT,
  max_adults        INTEGER NOT NULL,
  max_children      INTEGER NOT NULL,
  total_units       INTEGER NOT NULL,
  base_price        INTEGER NOT NULL,
  attributes        TEXT,
  is_active         INTEGER NOT NULL DEFAULT 1,
  created_at        INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE (property_id, slug)
);

CREATE TABLE room_type_images (
  id           TEXT PRIMARY KEY,
  room_type_id TEXT NOT NULL REFERENCES room_types(id) ON DELETE CASCADE,
  url          TEXT NOT NULL,
  is_cover     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX room_type_images_type ON room_type_images(room_type_id);

CREATE TABLE rooms (
  id           TEXT PRIMARY KEY,
  property_id  TEXT NOT NULL REFERENCES properties(id),
  room_type_id TEXT NOT NULL REFERENCES room_types(id),
  room_number  TEXT NOT NULL COLLATE NOCASE,
  floor        TEXT,
  status       TEXT NOT NULL,
  created_at   INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE (property_id, room_number)
);
CREATE INDEX rooms_type ON rooms(room_type_id);
)sql"};

}  // namespace brimhale::storage::migrations
