/*
 * Compares each booking's amount_paid with what its payments and refunds add up to, reading only
 * through the storage repositories.
 */
#include "money_ledger.hpp"

namespace brimhale::testing {

std::vector<std::string> ledger_mismatches(storage::Session& s) {
  std::vector<std::string> out;
  for (const auto& property : s.properties().list()) {
    const storage::BookingFilter all;
    const auto total = s.bookings().count(property.id, all);
    // The booking count is passed as the page size, so one list call returns every booking of the
    // property.
    for (const auto& b : s.bookings().list(property.id, all, 0, total)) {
      storage::PaymentFilter of_booking;
      of_booking.booking_id = b.id;
      std::int64_t ledger = 0;
      for (const auto& p : s.payments().list(property.id, of_booking)) {
        // Only completed payments count, each reduced by what refunds().refunded reports for it.
        if (p.status == "completed") ledger += p.amount - s.refunds().refunded(p.id);
      }
      if (ledger != b.amount_paid) {
        out.push_back(b.booking_code + ": paid " + std::to_string(b.amount_paid) + ", ledger " +
                      std::to_string(ledger));
      }
    }
  }
  return out;
}

}  // namespace brimhale::testing
