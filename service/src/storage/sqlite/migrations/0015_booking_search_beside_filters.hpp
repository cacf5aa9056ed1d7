#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// A search beside a status or a range of check-in dates reads the search key
// from that filter's own index, in the list's order, instead of reading the
// row of every booking the filter keeps: the status and arrival indexes gain
// the key after the creation time.
inline constexpr Migration k0015BookingSearchBesideFilters{15, "booking search beside filters", R"sql(
CREATE INDEX bookings_status_search ON bookings(property_id, status, created_at, search_key);
DROP INDEX bookings_status_order;
CREATE INDEX bookings_arrivals_search ON bookings(property_id, check_in_date, created_at, search_key);
DROP INDEX bookings_arrivals;
)sql"};

}  // namespace brimhale::storage::migrations
