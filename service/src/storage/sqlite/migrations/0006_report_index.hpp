#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// The reports read every counted stay near a range from this index alone;
// its first three columns serve the status filters as the index it replaces did.
inline constexpr Migration k0006ReportIndex{6, "report index", R"sql(
CREATE INDEX bookings_status_stay ON bookings(property_id, status, check_in_date, check_out_date, room_type_id,
  num_rooms, subtotal, amount_paid);
DROP INDEX bookings_status;
)sql"};

}  // namespace brimhale::storage::migrations
