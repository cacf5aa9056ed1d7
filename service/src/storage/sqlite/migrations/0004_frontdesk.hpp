/*
 * Adds the front desk schema: bookings with their assigned rooms, payments, early results,
 * refunds, payments not yet matched to a booking, and applicants. booking_code is unique across
 * every property. Money columns are integers, and payment and refund amounts must be above zero.
 * Booking rooms are deleted with their booking by cascade, and their key of booking and room stops
 * one room from appearing twice in a booking.
 */
#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// bookings_holds indexes only pending_payment rows, so a query must carry that same status test
// for SQLite to use the index. payments_receipt makes a receipt unique among rows not marked
// failed: receipt R as failed and then R as pending is allowed, but two pending rows with R
// conflict. checkout_request_id is UNIQUE yet may be NULL on many rows, and early_stk_results
// holds one body per checkout id. An unmatched payment's receipt is unique, and its property,
// booking and payment links may be NULL.
inline constexpr Migration k0004FrontDesk{4, "front desk", R"sql(
CREATE TABLE bookings (
  id               TEXT PRIMARY KEY,
  property_id      TEXT NOT NULL REFERENCES properties(id),
  booking_code     TEXT NOT NULL UNIQUE,
  status           TEXT NOT NULL,
  guest_first_name TEXT NOT NULL,
  guest_last_name  TEXT NOT NULL,
  guest_email      TEXT NOT NULL,
  guest_phone      TEXT NOT NULL,
  check_in_date    TEXT NOT NULL,
  check_out_date   TEXT NOT NULL,
  num_adults       INTEGER NOT NULL,
  num_children     INTEGER NOT NULL,
  num_rooms        INTEGER NOT NULL,
  room_type_id     TEXT NOT NULL REFERENCES room_types(id),
  subtotal         INTEGER NOT NULL,
  deposit          INTEGER NOT NULL,
  amount_paid      INTEGER NOT NULL DEFAULT 0,
  special_requests TEXT,
  created_at       INTEGER NOT NULL,
  hold_until       INTEGER NOT NULL
);
-- The list's order, newest first, within one property.
CREATE INDEX bookings_newest ON bookings(property_id, created_at DESC);
CREATE INDEX bookings_status ON bookings(property_id, status, check_in_date);
CREATE INDEX bookings_type_stay ON bookings(room_type_id, check_in_date);
CREATE INDEX bookings_holds ON bookings(hold_until) WHERE status = 'pending_payment';

CREATE TABLE booking_rooms (
  booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE,
  room_id    TEXT NOT NULL REFERENCES rooms(id),
  position   INTEGER NOT NULL,
  PRIMARY KEY (booking_id, room_id)
);
CREATE INDEX booking_rooms_room ON booking_rooms(room_id);

CREATE TABLE payments (
  id                  TEXT PRIMARY KEY,
  property_id         TEXT NOT NULL REFERENCES properties(id),
  booking_id          TEXT NOT NULL REFERENCES bookings(id),
  type                TEXT NOT NULL CHECK (type IN ('deposit', 'balance', 'full')),
  amount              INTEGER NOT NULL CHECK (amount > 0),
  provider            TEXT NOT NULL,
  status              TEXT NOT NULL,
  receipt             TEXT,
  phone_number        TEXT NOT NULL DEFAULT '',
  is_manual           INTEGER NOT NULL DEFAULT 0,
  checkout_request_id TEXT UNIQUE,
  merchant_request_id TEXT,
  result_description  TEXT,
  created_at          INTEGER NOT NULL
);
CREATE INDEX payments_booking ON payments(booking_id);
CREATE INDEX payments_property ON payments(property_id, is_manual, status);
-- A receipt counts once; a refused manual report frees the code it named.
CREATE UNIQUE INDEX payments_receipt ON payments(receipt) WHERE receipt IS NOT NULL AND status <> 'failed';

-- STK results that came before the prompt's checkout id was stored.
CREATE TABLE early_stk_results (
  checkout_request_id TEXT PRIMARY KEY,
  body                TEXT NOT NULL
);

CREATE TABLE refunds (
  id           TEXT PRIMARY KEY,
  property_id  TEXT NOT NULL REFERENCES properties(id),
  payment_id   TEXT NOT NULL REFERENCES payments(id),
  amount       INTEGER NOT NULL CHECK (amount > 0),
  reason       TEXT NOT NULL,
  status       TEXT NOT NULL,
  requested_by TEXT NOT NULL,
  created_at   INTEGER NOT NULL,
  decided_at   INTEGER
);
CREATE INDEX refunds_payment ON refunds(payment_id);

CREATE TABLE unmatched_payments (
  id             TEXT PRIMARY KEY,
  property_id    TEXT REFERENCES properties(id),
  amount         INTEGER NOT NULL CHECK (amount > 0),
  phone_number   TEXT NOT NULL,
  receipt        TEXT NOT NULL UNIQUE,
  bill_reference TEXT NOT NULL,
  note           TEXT,
  created_at     INTEGER NOT NULL,
  booking_id     TEXT REFERENCES bookings(id),
  payment_id     TEXT REFERENCES payments(id),
  linked_at      INTEGER
);

CREATE TABLE applicants (
  id         TEXT PRIMARY KEY,
  first_name TEXT NOT NULL,
  last_name  TEXT NOT NULL,
  email      TEXT NOT NULL UNIQUE,
  phone      TEXT,
  created_at INTEGER NOT NULL
);
)sql"};

}  // namespace brimhale::storage::migrations
