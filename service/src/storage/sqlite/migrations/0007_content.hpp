/*
 * Adds property content: offers, event types, gallery images, and menu categories with their
 * items. Offer codes compare without case, and the partial index makes each non-empty code unique
 * within a property, so SUMMER and summer collide. Rows with an empty code are left out of the
 * index, so any number of them may share that code.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// Event types are unique by slug within a property. The gallery and menu indexes lead with the
// owner and sort_order, the keys the repositories filter and order by. Menu items are deleted with
// their category by cascade only where foreign keys are enforced.
inline constexpr Migration k0007Content{7, "content", R"sql(
CREATE TABLE offers (
  id             TEXT PRIMARY KEY,
  property_id    TEXT NOT NULL REFERENCES properties(id),
  title          TEXT NOT NULL,
  description    TEXT NOT NULL,
  discount_type  TEXT NOT NULL,
  discount_value INTEGER NOT NULL,
  code           TEXT NOT NULL COLLATE NOCASE,
  valid_from     TEXT,
  valid_to       TEXT,
  is_active      INTEGER NOT NULL DEFAULT 1,
  created_at     INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX offers_property ON offers(property_id);
CREATE UNIQUE INDEX offers_code ON offers(property_id, code) WHERE code <> '';

CREATE TABLE event_types (
  id          TEXT PRIMARY KEY,
  property_id TEXT NOT NULL REFERENCES properties(id),
  title       TEXT NOT NULL,
  description TEXT NOT NULL,
  capacity    TEXT NOT NULL,
  slug        TEXT NOT NULL,
  icon        TEXT NOT NULL,
  image_url   TEXT NOT NULL,
  sort_order  INTEGER NOT NULL,
  created_at  INTEGER NOT NULL DEFAULT (unixepoch()),
  UNIQUE (property_id, slug)
);

CREATE TABLE gallery_images (
  id          TEXT PRIMARY KEY,
  property_id TEXT NOT NULL REFERENCES properties(id),
  category    TEXT NOT NULL,
  image_url   TEXT NOT NULL,
  caption     TEXT,
  sort_order  INTEGER NOT NULL,
  created_at  INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX gallery_images_property ON gallery_images(property_id, sort_order);

CREATE TABLE menu_categories (
  id          TEXT PRIMARY KEY,
  property_id TEXT NOT NULL REFERENCES properties(id),
  name        TEXT NOT NULL,
  is_active   INTEGER NOT NULL DEFAULT 1,
  sort_order  INTEGER NOT NULL,
  created_at  INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX menu_categories_property ON menu_categories(property_id, sort_order);

CREATE TABLE menu_items (
  id          TEXT PRIMARY KEY,
  category_id TEXT NOT NULL REFERENCES menu_categories(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  description TEXT NOT NULL,
  price       INTEGER NOT NULL,
  is_active   INTEGER NOT NULL DEFAULT 1,
  sort_order  INTEGER NOT NULL,
  created_at  INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX menu_items_category ON menu_items(category_id, sort_order);
)sql"};

}  // namespace brimhale::storage::migrations
