#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::bookings {

// The rules of bookings, over one unit of work. Every call names the
// property it works on; a booking of another property is not found.

struct BookingPage {
  std::vector<storage::Booking> rows;
  std::int64_t total = 0;
};
BookingPage list_bookings(storage::Session& s, const std::string& property_id, const storage::BookingFilter& filter,
                          std::int64_t offset, std::int64_t limit);
domain::Outcome<storage::Booking> get_booking(storage::Session& s, const std::string& property_id,
                                              const std::string& id);

// Staff moves along the status table; anything else is a conflict naming
// both statuses. A hold that has lapsed by `now` is "expired" first.
domain::Outcome<storage::Booking> change_status(storage::Session& s, const std::string& property_id,
                                                const std::string& id, const std::string& status,
                                                storage::UnixTime now);

// The hold rule: a "pending_payment" booking whose payment hold has passed
// becomes "expired", unless money is paid or under way: a completed payment,
// a prompt still waiting for its outcome, or a manual report waiting for
// staff. It lapses once those end unpaid. The sweeper runs through them in
// batches of at most `at_most`, each its own transaction, so no request waits
// behind a long backlog; a change, a prompt and the end of a prompt or report
// see the holds they depend on expired through the two calls below, which
// touch only those (a few: they once held units).
int expire_holds(storage::Session& s, storage::UnixTime now, int at_most);
// The lapsed holds on a room type's units for these nights.
void expire_holds_overlapping(storage::Session& s, const std::string& property_id, const std::string& room_type_id,
                              const std::string& check_in, const std::string& check_out, storage::UnixTime now);

// Which booking a call names: by its id in a property, by a code typed by a
// guest or payer (any property: codes are unique), or by either in a
// property (staff type whichever they see).
struct Named {
  enum class By { Id, Code, IdOrCode };
  By by = By::Id;
  std::optional<std::string> property_id;
  std::string text;

  static Named id(std::string property_id, std::string id) { return {By::Id, std::move(property_id), std::move(id)}; }
  static Named code(std::string typed) { return {By::Code, std::nullopt, std::move(typed)}; }
  static Named id_or_code(std::string property_id, std::string text) {
    return {By::IdOrCode, std::move(property_id), std::move(text)};
  }
};
// The booking so named as stored, for reads that change nothing.
std::optional<storage::Booking> find(storage::Session& s, const Named& which);
// The booking as every money and room path must see it: a hold that has
// lapsed by `now` is "expired" first (with the lapsed holds on its nights).
// The one way those paths read a booking.
std::optional<storage::Booking> as_it_stands(storage::Session& s, const Named& which, storage::UnixTime now);

// What a new booking asks for; the guest fields are already read and checked.
struct WalkIn {
  std::string property_id;
  std::string room_type_id;
  std::string check_in_date;
  std::string check_out_date;
  std::string guest_first_name;
  std::string guest_last_name;
  std::string guest_email;
  std::string guest_phone;
  std::string payment_collected;  // "none", "cash" or "mpesa"
  std::int64_t num_adults = 1;
  std::int64_t num_children = 0;
  std::int64_t num_rooms = 1;
  std::optional<std::string> special_requests;
};

// Longest stay a booking may cover, in nights.
inline constexpr std::int64_t kMaxNights = 366;

// The most units of the type any one night of [check_in, check_out) has taken.
std::int64_t most_taken(const std::vector<storage::Occupancy>& live, const std::string& check_in,
                        const std::string& check_out);

// Records the money the desk already took for a new booking ("cash" or
// "mpesa"), in the booking's unit of work. Payment records are the payments
// module's; the composition root hands its recorder in.
using RecordCollected = std::function<void(storage::Session&, const storage::Booking&, const std::string& collected,
                                           storage::UnixTime now)>;

// Checks availability and writes in the same unit of work, so two desks
// cannot sell the last unit twice. Prices the stay, works out the deposit,
// and has `record_collected` record the money already collected.
domain::Outcome<storage::Booking> create_walk_in(storage::Session& s, const WalkIn& input, storage::UnixTime now,
                                                 std::int64_t hold_seconds,
                                                 const RecordCollected& record_collected = {});

// The deposit of a stay: the percentage of the policy of the plan covering
// the first night, else of the property's default policy; the whole
// subtotal when the property has no policy at all.
std::int64_t deposit_for(storage::Session& s, const std::string& property_id, const std::string& room_type_id,
                         const std::string& check_in, std::int64_t subtotal);

// An "active" room of the booking's type and property that no overlapping
// live booking holds; a booking in a final status gets none (409), a hold
// that has lapsed by `now` included. A booking of one room has its room
// replaced; one of several rooms gets rooms added until all are assigned.
domain::Outcome<storage::Booking> assign_room(storage::Session& s, const std::string& property_id,
                                              const std::string& booking_id, const std::string& room_id,
                                              storage::UnixTime now);

// What payments needs of bookings, and no more.

// Money that counts towards a booking: adds to what was paid and confirms a
// "pending_payment" booking on its first completed payment; a booking in any
// other status keeps it (past the subtotal too) without moving. Every path
// that completes a payment ends here.
void apply_completed_payment(storage::Session& s, const storage::Booking& booking, std::int64_t amount);
// A completed refund: takes its amount off what the booking has paid.
void apply_completed_refund(storage::Session& s, const storage::Booking& booking, std::int64_t amount);

// What a payment of `amount_type` ("deposit", "balance" or "full") would ask
// of the booking now; nullopt for another type. See amount_for.
std::optional<std::int64_t> amount_owed(const storage::Booking& booking, std::string_view amount_type);

// A booking that is over without its stay (cancelled, a no-show, expired)
// takes no new money: the refusal (409) for a prompt, cash or a manual
// report, or none. A checked-out guest may still settle what is owed.
std::optional<domain::Refusal> refuse_money_if_closed(const storage::Booking& booking);

}  // namespace brimhale::bookings
