/*
 * Adds cancellation policies with ordered refund tiers, and rate plans that price a room type
 * between valid_from and valid_to. The partial unique index admits any number of rows with
 * is_default 0, but a second is_default 1 row for the same property fails on insert or update.
 * Tiers are keyed by policy and position, accept only days or hours as their unit, and are deleted
 * with their policy by cascade. A rate plan's policy may be NULL.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

inline constexpr Migration k0003Pricing{3, "pricing", R"sql(
CREATE TABLE cancellation_policies (
  id          TEXT PRIMARY KEY,
  property_id TEXT NOT NULL REFERENCES properties(id),
  name        TEXT NOT NULL,
  deposit_pct INTEGER NOT NULL,
  is_default  INTEGER NOT NULL DEFAULT 0,
  created_at  INTEGER NOT NULL DEFAULT (unixepoch())
);
-- At most one default per property, whatever the code above it does.
CREATE UNIQUE INDEX cancellation_policies_one_default
  ON cancellation_policies(property_id) WHERE is_default = 1;

CREATE TABLE refund_tiers (
  policy_id  TEXT NOT NULL REFERENCES cancellation_policies(id) ON DELETE CASCADE,
  position   INTEGER NOT NULL,
  unit       TEXT NOT NULL CHECK (unit IN ('days', 'hours')),
  before     INTEGER NOT NULL,
  refund_pct INTEGER NOT NULL,
  PRIMARY KEY (policy_id, position)
);

CREATE TABLE rate_plans (
  id                     TEXT PRIMARY KEY,
  property_id            TEXT NOT NULL REFERENCES properties(id),
  room_type_id           TEXT NOT NULL REFERENCES room_types(id),
  name                   TEXT NOT NULL,
  price_override         INTEGER NOT NULL,
  cancellation_policy_id TEXT REFERENCES cancellation_policies(id),
  valid_from             TEXT NOT NULL,
  valid_to               TEXT NOT NULL,
  is_active              INTEGER NOT NULL DEFAULT 1,
  created_at             INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX rate_plans_property ON rate_plans(property_id);
)sql"};

}  // namespace brimhale::storage::migrations
