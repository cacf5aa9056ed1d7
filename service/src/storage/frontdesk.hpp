#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

// Bookings and the money around them. Every call that takes an id also
// takes the property, so a record of another property is simply not found.
// Amounts are hundredths of the property's currency.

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

  std::int64_t balance_due() const { return subtotal > amount_paid ? subtotal - amount_paid : 0; }
};

struct BookingFilter {
  std::optional<std::string> status;
  std::optional<std::string> from;  // check-in on or after
  std::optional<std::string> to;    // check-in on or before
  std::optional<std::string> search;
  std::optional<std::string> room_number;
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
  // "pending_payment" bookings whose hold has passed with nothing paid become
  // "expired", at most `at_most` of them (the oldest holds first); answers how many.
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

struct Payment {
  std::string id;
  std::string property_id;
  std::string booking_id;
  std::string type;  // "deposit", "balance" or "full"
  std::int64_t amount = 0;
  std::string currency;  // read only, the property's
  std::string provider;  // "mpesa" (a prompt), "mpesa_c2b", "mpesa_manual", "mpesa_desk" or "cash"
  std::string status;    // "initiated", "pending", "completed", "failed" or "reversed"
  std::optional<std::string> mpesa_receipt_number;
  std::string phone_number;
  bool is_manual = false;
  std::optional<std::string> checkout_request_id;
  std::optional<std::string> merchant_request_id;
  std::optional<std::string> result_description;
  UnixTime created_at = 0;
};

struct PaymentFilter {
  std::optional<std::string> booking_id;
  std::optional<bool> is_manual;
  std::optional<std::string> status;
};

class PaymentRepository {
 public:
  virtual ~PaymentRepository() = default;
  // Oldest first.
  virtual std::vector<Payment> list(const std::string& property_id, const PaymentFilter& filter) = 0;
  virtual std::optional<Payment> find(const std::string& property_id, const std::string& id) = 0;
  virtual std::optional<Payment> find_by_checkout(const std::string& checkout_request_id) = 0;
  // A payment carrying this receipt that was not refused.
  virtual bool receipt_known(const std::string& receipt) = 0;
  // The newest prompt sent for the booking.
  virtual std::optional<Payment> latest_prompt(const std::string& booking_id) = 0;
  virtual bool any_completed(const std::string& booking_id) = 0;
  // Throws Error{Conflict} when the receipt or checkout id is already recorded.
  virtual void create(const Payment& payment) = 0;
  virtual void set_checkout(const std::string& id, const std::string& checkout_request_id,
                            const std::string& merchant_request_id) = 0;
  // Moves a payment on; false when it was no longer in `from`, so two callers cannot both settle it.
  virtual bool settle(const std::string& id, const std::string& from, const std::string& to,
                      const std::optional<std::string>& receipt, const std::optional<std::string>& description) = 0;

  // An STK result that arrived before Daraja's answer to the prompt was stored.
  virtual void keep_early_result(const std::string& checkout_request_id, const std::string& body) = 0;
  virtual std::optional<std::string> take_early_result(const std::string& checkout_request_id) = 0;
};

struct Refund {
  std::string id;
  std::string property_id;
  std::string payment_id;
  std::int64_t amount = 0;
  std::string reason;
  std::string status;  // "requested", "completed" or "rejected"
  std::string requested_by;
  UnixTime created_at = 0;
};

class RefundRepository {
 public:
  virtual ~RefundRepository() = default;
  virtual std::optional<Refund> find(const std::string& property_id, const std::string& id) = 0;
  // What requested and completed refunds of the payment add up to.
  virtual std::int64_t committed(const std::string& payment_id) = 0;
  virtual void create(const Refund& refund) = 0;
  // False when it was no longer "requested".
  virtual bool settle(const std::string& id, const std::string& to, UnixTime now) = 0;
};

// Money that came in through M-Pesa for which no booking was found.
struct UnmatchedPayment {
  std::string id;
  std::optional<std::string> property_id;  // none: arrived at the group's till, any property may claim it
  std::int64_t amount = 0;
  std::string currency;
  std::string phone_number;
  std::string mpesa_receipt_number;
  std::string bill_reference;
  std::optional<std::string> note;
  UnixTime created_at = 0;
  bool linked = false;  // already applied to a booking
};

class UnmatchedPaymentRepository {
 public:
  virtual ~UnmatchedPaymentRepository() = default;
  // Those not yet linked that the property may claim, oldest first.
  virtual std::vector<UnmatchedPayment> list(const std::string& property_id) = 0;
  // One the property may claim, linked or not.
  virtual std::optional<UnmatchedPayment> find(const std::string& property_id, const std::string& id) = 0;
  virtual bool receipt_known(const std::string& receipt) = 0;
  // Throws Error{Conflict} when the receipt is already recorded.
  virtual void create(const UnmatchedPayment& payment) = 0;
  // Marks it linked; false when it already was, so it is applied once only.
  virtual bool link(const std::string& id, const std::string& booking_id, const std::string& payment_id,
                    UnixTime now) = 0;
};

struct Applicant {
  std::string id;
  std::string first_name;
  std::string last_name;
  std::string email;  // stored lower-case
  std::optional<std::string> phone;
  UnixTime created_at = 0;
};

class ApplicantRepository {
 public:
  virtual ~ApplicantRepository() = default;
  // Oldest first.
  virtual std::vector<Applicant> list() = 0;
  virtual bool email_pending(const std::string& email) = 0;
  virtual void create(const Applicant& applicant) = 0;
  virtual std::optional<Applicant> find(const std::string& id) = 0;
  // False when there was no such applicant.
  virtual bool remove(const std::string& id) = 0;
};

}  // namespace brimhale::storage
