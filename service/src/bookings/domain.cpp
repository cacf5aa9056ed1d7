/*
 * Carries out the booking rules over one storage session: listing and reading bookings, staff
 * status moves, room assignment, walk-in creation, and the booking side of payments. Reads that
 * lead to a change go through as_it_stands, which first expires a lapsed payment hold together
 * with the overlapping holds, so status, money and room checks see the booking's current state.
 * create_walk_in chains the helpers in order: it expires overlapping holds, counts the busiest
 * night with most_taken, draws a free code, prices the stay from the rate plans, works out the
 * deposit, and then writes. The functions that return a booking after writing re-read it and
 * return that stored row.
 */
#include "bookings/domain.hpp"

#include <algorithm>
#include <map>

#include "bookings/code.hpp"
#include "bookings/status.hpp"
#include "bookings/stay.hpp"
#include "common/calendar_days.hpp"
#include "common/crypto.hpp"
#include "common/money_rounding.hpp"
#include "storage/errors.hpp"

namespace brimhale::bookings {
namespace {

// The one refusal for a booking that is not there. get_booking looks up by property, so a booking
// of another property also gets this refusal.
domain::Refusal no_such_booking() {
  return domain::not_found("This booking does not exist.");
}

// A final status as the start of a sentence about the booking.
std::string final_status_phrase(std::string_view status) {
  if (status == "cancelled") return "A cancelled";
  if (status == "no_show") return "A no-show";
  if (status == "expired") return "An expired";
  // Reached for checked_out. assign_room calls this only after is_final, so this fallback covers
  // the one final status not tested above.
  return "A checked-out";
}

std::vector<PlanSpan> plan_spans(storage::Session& s, const std::string& property_id, const std::string& room_type_id) {
  std::vector<PlanSpan> out;
  for (const auto& p : s.rate_plans().list(property_id, room_type_id)) {
    // Copies each plan's dates, override price, active flag and policy into the form
    // plan_for_night reads. Storage order is kept, and it matters because the last covering plan
    // wins.
    out.push_back({p.valid_from, p.valid_to, p.price_override, p.is_active, p.cancellation_policy_id});
  }
  return out;
}

std::string unused_code(storage::Session& s) {
  // 31^8 codes: a clash is rare, several in a row mean something is broken.
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto code = new_booking_code();
    // The check runs in the same session that later creates the booking, so the draw and the write
    // share one unit of work.
    if (!s.bookings().code_taken(code)) return code;
  }
  // Eight clashes in a row end the request with a storage failure.
  throw storage::Error(storage::Error::Kind::Failure, "no free booking code after 8 draws");
}

}  // namespace

BookingPage list_bookings(storage::Session& s, const std::string& property_id, const storage::BookingFilter& filter,
                          std::int64_t offset, std::int64_t limit) {
  // Two calls on one session with the same filter: one for the page of rows and one for the total,
  // which the route turns into paging metadata.
  return {s.bookings().list(property_id, filter, offset, limit), s.bookings().count(property_id, filter)};
}

domain::Outcome<storage::Booking> get_booking(storage::Session& s, const std::string& property_id,
                                              const std::string& id) {
  auto booking = s.bookings().find(property_id, id);
  if (!booking) return no_such_booking();
  return std::move(*booking);
}

domain::Outcome<storage::Booking> change_status(storage::Session& s, const std::string& property_id,
                                                const std::string& id, const std::string& status,
                                                storage::UnixTime now) {
  // Read through as_it_stands, so a lapsed hold may already be expired here. A move from it is
  // then refused, because expired has no moves.
  const auto found = as_it_stands(s, Named::id(property_id, id), now);
  if (!found) return no_such_booking();
  const auto& booking = *found;
  // The table check runs on the current status. For example, confirmed to checked_out is refused
  // with a message naming both statuses.
  if (!may_move(booking.status, status)) return domain::conflict(move_refusal(booking.status, status));
  s.bookings().set_status(property_id, id, status);
  // Re-read after the write so the reply carries the stored row.
  return *s.bookings().find(property_id, id);
}

int expire_holds(storage::Session& s, storage::UnixTime now, int at_most) {
  // One batch. The count returned tells the sweeper whether to run another batch.
  return s.bookings().expire_holds(now, at_most);
}

void expire_holds_overlapping(storage::Session& s, const std::string& property_id, const std::string& room_type_id,
                              const std::string& check_in, const std::string& check_out, storage::UnixTime now) {
  s.bookings().expire_holds_overlapping(property_id, room_type_id, check_in, check_out, now);
}

std::optional<storage::Booking> find(storage::Session& s, const Named& which) {
  std::optional<storage::Booking> booking;
  // By::Id and By::IdOrCode try the id first, scoped to the property.
  if (which.by != Named::By::Code) booking = s.bookings().find(which.property_id.value_or(""), which.text);
  if (!booking && which.by != Named::By::Id) {
    // By::Code, or an IdOrCode whose id matched nothing, looks the text up as a booking code after
    // canonical_code puts it in canonical form.
    booking = s.bookings().find_by_code(canonical_code(which.text));
    // Codes are found across all properties, so a hit in another property is dropped when the
    // caller named a property.
    if (booking && which.property_id && booking->property_id != *which.property_id) booking.reset();
  }
  return booking;
}

std::optional<storage::Booking> as_it_stands(storage::Session& s, const Named& which, storage::UnixTime now) {
  auto booking = find(s, which);
  // Any booking other than a pending_payment one whose hold_until is at or before now is returned
  // as read.
  if (!booking || booking->status != "pending_payment" || booking->hold_until > now) return booking;
  // Expires the lapsed holds on this room type and these nights, then re-reads, so the caller sees
  // whatever status the store left the booking in.
  expire_holds_overlapping(s, booking->property_id, booking->room_type_id, booking->check_in_date,
                           booking->check_out_date, now);
  return s.bookings().find(booking->property_id, booking->id);
}

std::int64_t most_taken(const std::vector<storage::Occupancy>& live, const std::string& check_in,
                        const std::string& check_out) {
  const auto from = common::day_number(check_in);
  const auto to = common::day_number(check_out);
  // An unreadable date, equal dates or a reversed range count as nothing taken.
  if (!from || !to || *to <= *from) return 0;
  std::map<std::int64_t, std::int64_t> taken;  // night -> units
  for (const auto& o : live) {
    const auto a = common::day_number(o.check_in_date);
    const auto b = common::day_number(o.check_out_date);
    // A row with an unreadable date adds nothing to any night.
    if (!a || !b) continue;
    // Each live booking adds its rooms to each of its nights inside the range asked about. For
    // example, asking days 10 to 13: a 2-room booking on days 9 to 11 adds 2 to night 10, and a
    // 1-room booking on days 11 to 14 adds 1 to nights 11 and 12. The result is 2.
    for (auto night = std::max(*a, *from); night < std::min(*b, *to); ++night) taken[night] += o.num_rooms;
  }
  std::int64_t most = 0;
  for (const auto& [night, units] : taken) most = std::max(most, units);
  return most;
}

std::int64_t deposit_for(storage::Session& s, const std::string& property_id, const std::string& room_type_id,
                         const std::string& check_in, std::int64_t subtotal) {
  const auto plans = plan_spans(s, property_id, room_type_id);
  std::optional<storage::CancellationPolicy> policy;
  // The plan that prices the first night chooses the policy, if that plan names one.
  if (const auto* plan = plan_for_night(plans, check_in); plan && plan->policy_id) {
    policy = s.cancellation_policies().find(property_id, *plan->policy_id);
  }
  if (!policy) {
    for (auto& p : s.cancellation_policies().list(property_id)) {
      // If several policies are marked default, the last one listed wins.
      if (p.is_default) policy = std::move(p);
    }
  }
  // With no policy at all, the whole subtotal is the deposit.
  if (!policy) return subtotal;
  // For example, a subtotal of 30000 hundredths at 25 percent gives 7500. How uneven shares are
  // rounded is up to percentage_of.
  return common::percentage_of(subtotal, policy->deposit_pct);
}

domain::Outcome<storage::Booking> create_walk_in(storage::Session& s, const WalkIn& in, storage::UnixTime now,
                                                 std::int64_t hold_seconds, const RecordCollected& record_collected) {
  const auto from = common::day_number(in.check_in_date);
  const auto to = common::day_number(in.check_out_date);
  // Equal dates or an unreadable date fail here too, so every stay has at least one night.
  if (!from || !to || *to <= *from) return domain::invalid("The field 'checkOutDate' must be after 'checkInDate'.");
  // For example, 366 nights are accepted and 367 are refused.
  if (*to - *from > kMaxNights) {
    return domain::invalid("A stay may cover at most " + std::to_string(kMaxNights) + " nights.");
  }
  const auto type = s.room_types().find(in.property_id, in.room_type_id);
  // An inactive type gets the same refusal as a type that does not exist.
  if (!type || !type->is_active) {
    return domain::invalid("The field 'roomTypeId' must name an active room type of this property.");
  }

  // Lapsed holds are expired before counting, so they no longer take units.
  expire_holds_overlapping(s, in.property_id, in.room_type_id, in.check_in_date, in.check_out_date, now);
  const auto live = s.bookings().overlapping(in.property_id, in.room_type_id, in.check_in_date, in.check_out_date);
  // Counted and later written in one session. For example, with 5 units, 4 taken on the busiest
  // night and 2 asked for: 6 exceeds 5, so the booking is refused.
  if (most_taken(live, in.check_in_date, in.check_out_date) + in.num_rooms > type->total_units) {
    return domain::conflict("no rooms free");
  }

  storage::Booking b;
  b.id = common::random_uuid();
  b.property_id = in.property_id;
  b.booking_code = unused_code(s);
  b.status = "pending_payment";
  b.guest_first_name = in.guest_first_name;
  b.guest_last_name = in.guest_last_name;
  b.guest_email = in.guest_email;
  b.guest_phone = in.guest_phone;
  b.check_in_date = in.check_in_date;
  b.check_out_date = in.check_out_date;
  b.num_adults = in.num_adults;
  b.num_children = in.num_children;
  b.num_rooms = in.num_rooms;
  b.room_type_id = in.room_type_id;
  const auto nightly = stay_subtotal(plan_spans(s, in.property_id, in.room_type_id), type->base_price, in.check_in_date,
                                     in.check_out_date);
  // stay_subtotal prices one room over every night, so the total is multiplied by the room count.
  b.subtotal = nightly * in.num_rooms;
  // The deposit is worked from the full subtotal of all rooms.
  b.deposit = deposit_for(s, in.property_id, in.room_type_id, in.check_in_date, b.subtotal);
  b.special_requests = in.special_requests;
  b.created_at = now;
  // The booking starts held until now plus hold_seconds. After that time, the hold rule may expire
  // it.
  b.hold_until = now + hold_seconds;
  s.bookings().create(b);

  // Money is recorded only for cash or mpesa and only when a recorder was given. "none" writes
  // nothing.
  if ((in.payment_collected == "cash" || in.payment_collected == "mpesa") && record_collected) {
    record_collected(s, b, in.payment_collected, now);
  }
  // Re-read so the reply shows whatever record_collected wrote in this session.
  return *s.bookings().find(b.property_id, b.id);
}

domain::Outcome<storage::Booking> assign_room(storage::Session& s, const std::string& property_id,
                                              const std::string& booking_id, const std::string& room_id,
                                              storage::UnixTime now) {
  // A lapsed hold is expired first, so it is refused below as final.
  const auto booking = as_it_stands(s, Named::id(property_id, booking_id), now);
  if (!booking) return no_such_booking();
  if (is_final(booking->status))
    return domain::conflict(final_status_phrase(booking->status) + " booking gets no room.");
  const auto room = s.rooms().find(property_id, room_id);
  if (!room) return domain::invalid("The field 'roomId' must name a room of this property.");
  const auto label = "Room " + room->room_number;
  // Checks run as type, then room status, then clash, so the first one that fails names the
  // refusal.
  if (room->room_type_id != booking->room_type_id) return domain::conflict(label + " is not of this booking's type.");
  if (room->status != "active") return domain::conflict(label + " is not active.");
  // Rooms that rooms_taken lists for this booking id and these dates. A room in that list is
  // refused.
  const auto taken = s.bookings().rooms_taken(property_id, booking_id, booking->check_in_date, booking->check_out_date);
  if (std::find(taken.begin(), taken.end(), room_id) != taken.end()) {
    return domain::conflict(label + " is held by another booking on these dates.");
  }
  const auto assigned = s.bookings().assigned_room_ids(booking_id);
  // Assigning a room the booking already has writes nothing and returns the booking as it stands.
  if (std::find(assigned.begin(), assigned.end(), room_id) != assigned.end()) return *booking;
  if (static_cast<std::int64_t>(assigned.size()) >= booking->num_rooms) {
    // Only a single-room booking swaps its room. For example, num_rooms 2 with 2 rooms assigned is
    // refused.
    if (booking->num_rooms != 1) {
      return domain::conflict("All " + std::to_string(booking->num_rooms) + " rooms of this booking are assigned.");
    }
    // Frees the one assigned room before the new one is added, so the count stays at num_rooms.
    s.bookings().unassign_room(booking_id, assigned.front());
  }
  s.bookings().assign_room(booking_id, room_id);
  return *s.bookings().find(property_id, booking_id);
}

void apply_completed_payment(storage::Session& s, const storage::Booking& booking, std::int64_t amount) {
  // A zero amount skips the add but still confirms a pending booking.
  if (amount != 0) s.bookings().add_paid(booking.id, amount);
  // Only pending_payment moves. Any other status keeps both its status and the money.
  if (booking.status == "pending_payment") s.bookings().set_status(booking.property_id, booking.id, "confirmed");
}

void apply_completed_refund(storage::Session& s, const storage::Booking& booking, std::int64_t amount) {
  // Same store call with the sign flipped, so amount_paid drops by the refund. The status is left
  // untouched.
  s.bookings().add_paid(booking.id, -amount);
}

std::optional<std::int64_t> amount_owed(const storage::Booking& booking, std::string_view amount_type) {
  // Uses the subtotal, deposit and amount_paid of the row passed in, so the answer is only as
  // current as that row.
  return amount_for(amount_type, booking.subtotal, booking.deposit, booking.amount_paid);
}

std::optional<domain::Refusal> refuse_money_if_closed(const storage::Booking& booking) {
  if (booking.status == "expired") return domain::conflict("This booking has expired.");
  if (booking.status == "cancelled") return domain::conflict("This booking is cancelled: it takes no more payments.");
  if (booking.status == "no_show") return domain::conflict("This booking is a no-show: it takes no more payments.");
  // checked_out and every live status get no refusal.
  return std::nullopt;
}

}  // namespace brimhale::bookings
