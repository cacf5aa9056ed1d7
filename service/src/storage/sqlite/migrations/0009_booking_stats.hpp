#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// Kept per property and status by the triggers of the bookings table, inside
// the writing transaction, so every write path and every rollback keeps them
// exact: how many bookings there are (the list's total without a filter or
// with a status alone, instead of counting every booking on each page) and
// the longest stay ever written there, in nights (which bounds how far before a range
// the reports look for stays that reach into it). A booking that moves
// carries its stay's length to its new status.
inline constexpr Migration k0009BookingStats{9, "booking stats", R"sql(
CREATE TABLE booking_stats (
  property_id  TEXT NOT NULL,
  status       TEXT NOT NULL,
  bookings     INTEGER NOT NULL,
  longest_stay INTEGER NOT NULL,
  PRIMARY KEY (property_id, status)
) WITHOUT ROWID;
INSERT INTO booking_stats (property_id, status, bookings, longest_stay)
  SELECT property_id, status, COUNT(*),
    COALESCE(MAX(CAST(julianday(check_out_date) - julianday(check_in_date) AS INTEGER)), 0)
  FROM bookings GROUP BY property_id, status;

CREATE TRIGGER booking_stats_insert AFTER INSERT ON bookings BEGIN
  INSERT INTO booking_stats (property_id, status, bookings, longest_stay)
    VALUES (new.property_id, new.status, 1,
      COALESCE(CAST(julianday(new.check_out_date) - julianday(new.check_in_date) AS INTEGER), 0))
    ON CONFLICT (property_id, status) DO UPDATE
    SET bookings = bookings + 1, longest_stay = MAX(longest_stay, excluded.longest_stay);
END;
CREATE TRIGGER booking_stats_delete AFTER DELETE ON bookings BEGIN
  UPDATE booking_stats SET bookings = bookings - 1 WHERE property_id = old.property_id AND status = old.status;
END;
CREATE TRIGGER booking_stats_move AFTER UPDATE OF property_id, status ON bookings
  WHEN new.property_id IS NOT old.property_id OR new.status IS NOT old.status BEGIN
  UPDATE booking_stats SET bookings = bookings - 1 WHERE property_id = old.property_id AND status = old.status;
  INSERT INTO booking_stats (property_id, status, bookings, longest_stay)
    VALUES (new.property_id, new.status, 1,
      COALESCE(CAST(julianday(new.check_out_date) - julianday(new.check_in_date) AS INTEGER), 0))
    ON CONFLICT (property_id, status) DO UPDATE
    SET bookings = bookings + 1, longest_stay = MAX(longest_stay, excluded.longest_stay);
END;
CREATE TRIGGER booking_stats_stay AFTER UPDATE OF check_in_date, check_out_date ON bookings BEGIN
  UPDATE booking_stats
    SET longest_stay =
      MAX(longest_stay, COALESCE(CAST(julianday(new.check_out_date) - julianday(new.check_in_date) AS INTEGER), 0))
    WHERE property_id = new.property_id AND status = new.status;
END;
)sql"};

}  // namespace brimhale::storage::migrations
