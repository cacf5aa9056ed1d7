#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

// Bookings. Every call that takes an id also takes the property, so a
// booking of another property is simply not found. Amounts are hundredths
// of the property's currency.

struct Booking {
  std::string id;
  std::string property_id;
  std::string booking_code;
  std::string status;
  std::string guest_first_name;
  std::string guest_last_name;
  std::string guest_email;
  std::string guest_phone;
  std::string check_in_date;  // YYYY-MM-DD
  std::string check_out_date;
  std::int64_t num_adults = 1;
  std::int64_t num_children = 0;
  std::int64_t num_rooms = 1;
  std::string room_type_id;
  std::int64_t subtotal = 0;
  std::int64_t deposit = 0;
  std::int64_t amount_paid = 0;  // completed payments less completed refunds
  std::string currency;          // the property's; read only
  std::optional<std::string> special_requests;
  UnixTime created_at = 0;
  UnixTime hold_until = 0;                // a "pending_payment" booking expires after this
  std::vector<std::string> room_numbers;  // read only, in the order assigned

  // Below 0 when more was received than the stay costs: money to return.
  std::int64_t balance_due() const { return subtotal - amount_paid; }
};

struct BookingFilter {
  std::optional<std::string> status;
  std::optional<std::string> from;  // check-in on or after
  std::optional<std::string> to;    // check-in on or before
  std::optional<std::string> search;
  std::optional<std::string> room_number;
  // The search read as a booking code (blanks around it dropped, upper
  // case), when it has that form: the booking with this code matches too.
  std::optional<std::string> code;
};

// A live booking's hold on units, for counting what is free night by night.
struct Occupancy {
  std::string check_in_date;
  std::string check_out_date;
  std::int64_t num_rooms = 1;
};

class BookingRepository {
 public:
  virtual ~BookingRepository() = default;
  // Newest first; with the status "checked_in" alone, the soonest check-out
  // first (then check-in, then code).
  virtual std::vector<Booking> list(const std::string& property_id, const BookingFilter& filter, std::int64_t offset,
                                    std::int64_t limit) = 0;
  virtual std::int64_t count(const std::string& property_id, const BookingFilter& filter) = 0;
  virtual std::optional<Booking> find(const std::string& property_id, const std::string& id) = 0;
  // Booking codes are unique across properties; the public calls name a booking by its code alone.
  virtual std::optional<Booking> find_by_code(const std::string& booking_code) = 0;
  virtual bool code_taken(const std::string& booking_code) = 0;
  // Live bookings of the type whose stay overlaps [check_in, check_out).
  virtual std::vector<Occupancy> overlapping(const std::string& property_id, const std::string& room_type_id,
                                             const std::string& check_in, const std::string& check_out) = 0;
  // Throws Error{Conflict} when the code is taken.
  virtual void create(const Booking& booking) = 0;
  virtual bool set_status(const std::string& property_id, const std::string& id, const std::string& status) = 0;
  // Adds `delta` (negative for a refund) to what was paid.
  virtual void add_paid(const std::string& booking_id, std::int64_t delta) = 0;
  // "pending_payment" bookings whose hold has passed with nothing paid and no payment waiting for its
  // outcome (a prompt "initiated" or "pending", a manual report "pending") become "expired", at most
  // `at_most` of them (the oldest holds first); answers how many.
  virtual int expire_holds(UnixTime now, int at_most) = 0;
  // The same for the holds on one room type whose stay overlaps [check_in, check_out).
  virtual int expire_holds_overlapping(const std::string& property_id, const std::string& room_type_id,
                                       const std::string& check_in, const std::string& check_out, UnixTime now) = 0;

  // Rooms: ids of rooms of the type held by live bookings overlapping the stay, other than `booking_id`.
  virtual std::vector<std::string> rooms_taken(const std::string& property_id, const std::string& booking_id,
                                               const std::string& check_in, const std::string& check_out) = 0;
  virtual std::vector<std::string> assigned_room_ids(const std::string& booking_id) = 0;
  virtual void assign_room(const std::string& booking_id, const std::string& room_id) = 0;
  virtual void unassign_room(const std::string& booking_id, const std::string& room_id) = 0;
};

}  // namespace brimhale::storage
