#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// A property's rooms in creation order straight from an index: its entries
// for one property follow the rowid, so the list needs no sort.
inline constexpr Migration k0011RoomsByProperty{11, "rooms by property", R"sql(
CREATE INDEX rooms_property ON rooms(property_id);
)sql"};

}  // namespace brimhale::storage::migrations
