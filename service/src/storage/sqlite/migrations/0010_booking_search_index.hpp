#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// A search's total is counted from a trigram index of the search key instead
// of matching the key of every booking of the property. The index holds the
// key in lower case (ASCII letters only, as LIKE compares them) and matches
// letter case exactly, so a phrase of three characters or more finds exactly
// the keys LIKE finds. Its row of a booking is the property's slot times 2^40
// plus the booking's row, so one property's rows are one range; the slot is
// stored, so it never moves. The triggers keep it in the writing transaction.
inline constexpr Migration k0010BookingSearchIndex{10, "booking search index", R"sql(
ALTER TABLE properties ADD COLUMN search_slot INTEGER;
UPDATE properties SET search_slot = rowid;
CREATE UNIQUE INDEX properties_search_slot ON properties(search_slot);
CREATE TRIGGER properties_search_slot AFTER INSERT ON properties WHEN new.search_slot IS NULL BEGIN
  UPDATE properties SET search_slot = (SELECT COALESCE(MAX(search_slot), 0) + 1 FROM properties) WHERE id = new.id;
END;

CREATE VIRTUAL TABLE booking_search USING fts5(search_key, content = '', tokenize = 'trigram case_sensitive 1');
INSERT INTO booking_search (rowid, search_key)
  SELECT p.search_slot * 1099511627776 + b.rowid, lower(b.search_key)
  FROM bookings b JOIN properties p ON p.id = b.property_id;

CREATE TRIGGER booking_search_insert AFTER INSERT ON bookings BEGIN
  INSERT INTO booking_search (rowid, search_key)
    VALUES ((SELECT search_slot FROM properties WHERE id = new.property_id) * 1099511627776 + new.rowid,
      lower(new.search_key));
END;
CREATE TRIGGER booking_search_delete AFTER DELETE ON bookings BEGIN
  INSERT INTO booking_search (booking_search, rowid, search_key)
    VALUES ('delete', (SELECT search_slot FROM properties WHERE id = old.property_id) * 1099511627776 + old.rowid,
      lower(old.search_key));
END;
CREATE TRIGGER booking_search_update AFTER UPDATE OF property_id, search_key ON bookings BEGIN
  INSERT INTO booking_search (booking_search, rowid, search_key)
    VALUES ('delete', (SELECT search_slot FROM properties WHERE id = old.property_id) * 1099511627776 + old.rowid,
      lower(old.search_key));
  INSERT INTO booking_search (rowid, search_key)
    VALUES ((SELECT search_slot FROM properties WHERE id = new.property_id) * 1099511627776 + new.rowid,
      lower(new.search_key));
END;
)sql"};

}  // namespace brimhale::storage::migrations
