/*
 * Turns a stored booking into the API's JSON object with camelCase keys, converting money from
 * hundredths into decimal amounts.
 */
#include "bookings/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::bookings {

http::Json to_json(const storage::Booking& b) {
  using http::from_hundredths;
  // balanceDue comes from the booking's balance_due(). specialRequests is JSON null when absent.
  return {{"id", b.id},
          {"bookingCode", b.booking_code},
          {"status", b.status},
          {"guestFirstName", b.guest_first_name},
          {"guestLastName", b.guest_last_name},
          {"guestEmail", b.guest_email},
          {"guestPhone", b.guest_phone},
          {"checkInDate", b.check_in_date},
          {"checkOutDate", b.check_out_date},
          {"numAdults", b.num_adults},
          {"numChildren", b.num_children},
          {"numRooms", b.num_rooms},
          {"roomNumbers", b.room_numbers},
          {"roomTypeId", b.room_type_id},
          {"subtotal", from_hundredths(b.subtotal)},
          {"amountPaid", from_hundredths(b.amount_paid)},
          {"balanceDue", from_hundredths(b.balance_due())},
          {"currency", b.currency},
          {"specialRequests", b.special_requests ? http::Json(*b.special_requests) : http::Json(nullptr)}};
}

}  // namespace brimhale::bookings
