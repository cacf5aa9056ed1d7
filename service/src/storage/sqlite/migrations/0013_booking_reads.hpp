#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// Every list the console reads picks its page from an index alone, in the
// list's own order: newest first (read backwards, an ascending index gives
// created_at and then rowid both descending, exactly the list's order), by
// status, by check-in date, and the guests in house by departure. The
// status and stay index gains the creation time, so a status with a range
// of check-in dates (the overdue arrivals) sorts its matches from the index.
//
// The reports add up each range from booking_arrival_totals: per property,
// status, day of arrival and room type, how many bookings (with at least
// one night), their room nights and their amounts. The triggers keep it in
// the writing transaction, so every write path and every rollback keeps it
// exact, as booking_stats is kept.
inline constexpr Migration k0013BookingReads{13, "booking reads", R"sql(
CREATE INDEX bookings_order ON bookings(property_id, created_at);
CREATE INDEX bookings_status_order ON bookings(property_id, status, created_at);
CREATE INDEX bookings_arrivals ON bookings(property_id, check_in_date, created_at);
CREATE INDEX bookings_departures ON bookings(property_id, status, check_out_date, check_in_date, booking_code);
DROP INDEX bookings_status_stay;
CREATE INDEX bookings_status_stay ON bookings(property_id, status, check_in_date, check_out_date, room_type_id,
  num_rooms, subtotal, amount_paid, created_at);

CREATE TABLE booking_arrival_totals (
  property_id   TEXT NOT NULL,
  status        TEXT NOT NULL,
  check_in_date TEXT NOT NULL,
  room_type_id  TEXT NOT NULL,
  bookings      INTEGER NOT NULL,
  room_nights   INTEGER NOT NULL,
  subtotal      INTEGER NOT NULL,
  amount_paid   INTEGER NOT NULL,
  PRIMARY KEY (property_id, status, check_in_date, room_type_id)
) WITHOUT ROWID;
INSERT INTO booking_arrival_totals
  SELECT property_id, status, check_in_date, room_type_id, COUNT(*),
    SUM(CAST(julianday(check_out_date) - julianday(check_in_date) AS INTEGER) * num_rooms), SUM(subtotal),
    SUM(amount_paid)
  FROM bookings WHERE check_out_date > check_in_date GROUP BY property_id, status, check_in_date, room_type_id;

CREATE TRIGGER booking_arrival_totals_insert AFTER INSERT ON bookings
  WHEN new.check_out_date > new.check_in_date BEGIN
  INSERT INTO booking_arrival_totals
    VALUES (new.property_id, new.status, new.check_in_date, new.room_type_id, 1,
      CAST(julianday(new.check_out_date) - julianday(new.check_in_date) AS INTEGER) * new.num_rooms, new.subtotal,
      new.amount_paid)
    ON CONFLICT (property_id, status, check_in_date, room_type_id) DO UPDATE
    SET bookings = bookings + 1, room_nights = room_nights + excluded.room_nights,
      subtotal = subtotal + excluded.subtotal, amount_paid = amount_paid + excluded.amount_paid;
END;
CREATE TRIGGER booking_arrival_totals_delete AFTER DELETE ON bookings
  WHEN old.check_out_date > old.check_in_date BEGIN
  UPDATE booking_arrival_totals
    SET bookings = bookings - 1,
      room_nights = room_nights - CAST(julianday(old.check_out_date) - julianday(old.check_in_date) AS INTEGER)
        * old.num_rooms,
      subtotal = subtotal - old.subtotal, amount_paid = amount_paid - old.amount_paid
    WHERE property_id = old.property_id AND status = old.status AND check_in_date = old.check_in_date
      AND room_type_id = old.room_type_id;
END;
CREATE TRIGGER booking_arrival_totals_update AFTER UPDATE OF property_id, status, check_in_date, check_out_date,
  room_type_id, num_rooms, subtotal, amount_paid ON bookings BEGIN
  UPDATE booking_arrival_totals
    SET bookings = bookings - 1,
      room_nights = room_nights - CAST(julianday(old.check_out_date) - julianday(old.check_in_date) AS INTEGER)
        * old.num_rooms,
      subtotal = subtotal - old.subtotal, amount_paid = amount_paid - old.amount_paid
    WHERE property_id = old.property_id AND status = old.status AND check_in_date = old.check_in_date
      AND room_type_id = old.room_type_id AND old.check_out_date > old.check_in_date;
  INSERT INTO booking_arrival_totals
    SELECT new.property_id, new.status, new.check_in_date, new.room_type_id, 1,
      CAST(julianday(new.check_out_date) - julianday(new.check_in_date) AS INTEGER) * new.num_rooms, new.subtotal,
      new.amount_paid
    WHERE new.check_out_date > new.check_in_date
    ON CONFLICT (property_id, status, check_in_date, room_type_id) DO UPDATE
    SET bookings = bookings + 1, room_nights = room_nights + excluded.room_nights,
      subtotal = subtotal + excluded.subtotal, amount_paid = amount_paid + excluded.amount_paid;
END;
)sql"};

}  // namespace brimhale::storage::migrations
