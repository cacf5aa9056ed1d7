/*
 * Gathers every schema step into one static array, built at compile time from the numbered
 * headers, and returns a span over it. The array is a function-local static, so the span stays
 * valid for the life of the program. Nothing here sorts the steps: the order is exactly the order
 * they are listed in.
 */
#include "storage/sqlite/migrations/migrations.hpp"

#include <array>

#include "storage/sqlite/migrations/0001_foundation.hpp"
#include "storage/sqlite/migrations/0002_inventory.hpp"
#include "storage/sqlite/migrations/0003_pricing.hpp"
#include "storage/sqlite/migrations/0004_frontdesk.hpp"
#include "storage/sqlite/migrations/0005_staff_settings.hpp"
#include "storage/sqlite/migrations/0006_report_index.hpp"
#include "storage/sqlite/migrations/0007_content.hpp"
#include "storage/sqlite/migrations/0008_booking_search.hpp"
#include "storage/sqlite/migrations/0009_booking_stats.hpp"
#include "storage/sqlite/migrations/0010_booking_search_index.hpp"
#include "storage/sqlite/migrations/0011_rooms_by_property.hpp"
#include "storage/sqlite/migrations/0012_waiting_prompts.hpp"
#include "storage/sqlite/migrations/0013_booking_reads.hpp"
#include "storage/sqlite/migrations/0014_money_received.hpp"
#include "storage/sqlite/migrations/0015_booking_search_beside_filters.hpp"

namespace brimhale::storage {

// Returns a read-only view of the fifteen entries below without copying them; a step appended out
// of ascending version order would break the version order the header promises.
std::span<const Migration> all_migrations() {
  // A new resource adds its numbered header above and one entry here.
  static constexpr std::array kAll{
      migrations::k0001Foundation,
      migrations::k0002Inventory,
      migrations::k0003Pricing,
      migrations::k0004FrontDesk,
      migrations::k0005StaffSettings,
      migrations::k0006ReportIndex,
      migrations::k0007Content,
      migrations::k0008BookingSearch,
      migrations::k0009BookingStats,
      migrations::k0010BookingSearchIndex,
      migrations::k0011RoomsByProperty,
      migrations::k0012WaitingPrompts,
      migrations::k0013BookingReads,
      migrations::k0014MoneyReceived,
      migrations::k0015BookingSearchBesideFilters,
  };
  return kAll;
}

}  // namespace brimhale::storage
