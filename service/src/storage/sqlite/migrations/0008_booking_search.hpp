#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// The search reads one text per booking, from an index beside the list's
// order, instead of six columns from the table: "first last", e-mail, phone
// and code, split by the unit separator so that a match never spans two.
inline constexpr Migration k0008BookingSearch{8, "booking search", R"sql(
ALTER TABLE bookings ADD COLUMN search_key TEXT NOT NULL DEFAULT '';
UPDATE bookings SET search_key = guest_first_name || ' ' || guest_last_name || char(31) || guest_email || char(31)
  || guest_phone || char(31) || booking_code;
CREATE INDEX bookings_newest_search ON bookings(property_id, created_at DESC, search_key);
DROP INDEX bookings_newest;
)sql"};

}  // namespace brimhale::storage::migrations
