/*
 * Declares five final SQLite-backed repositories: bookings, payments, refunds, unmatched payments
 * and applicants. Each holds only a borrowed Connection that must outlive it and may serve the
 * others too. Reads return vectors or optionals, while state changes such as set_status, settle
 * and link report a bool. Payments are keyed three ways: by id, by a checkout request id that
 * set_checkout records together with a merchant request id, and by receipt. The same checkout
 * request id also keys the early results that are kept and later taken.
 */
#pragma once

#include "storage/frontdesk.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteBookings final : public BookingRepository {
 public:
  // Only binds the reference; construction prepares nothing.
  explicit SqliteBookings(Connection& db) : db_(db) {}
  std::vector<Booking> list(const std::string& property_id, const BookingFilter& filter, std::int64_t offset,
                            std::int64_t limit) override;
  std::int64_t count(const std::string& property_id, const BookingFilter& filter) override;
  std::optional<Booking> find(const std::string& property_id, const std::string& id) override;
  std::optional<Booking> find_by_code(const std::string& booking_code) override;
  bool code_taken(const std::string& booking_code) override;
  std::vector<Occupancy> overlapping(const std::string& property_id, const std::string& room_type_id,
                                     const std::string& check_in, const std::string& check_out) override;
  void create(const Booking& booking) override;
  bool set_status(const std::string& property_id, const std::string& id, const std::string& status) override;
  void add_paid(const std::string& booking_id, std::int64_t delta) override;
  // The current time is passed in, and at_most is a separate int argument; the int result is a
  // count.
  int expire_holds(UnixTime now, int at_most) override;
  int expire_holds_overlapping(const std::string& property_id, const std::string& room_type_id,
                               const std::string& check_in, const std::string& check_out, UnixTime now) override;
  // The booking id travels with the dates, alongside the property and the stay range.
  std::vector<std::string> rooms_taken(const std::string& property_id, const std::string& booking_id,
                                       const std::string& check_in, const std::string& check_out) override;
  std::vector<std::string> assigned_room_ids(const std::string& booking_id) override;
  void assign_room(const std::string& booking_id, const std::string& room_id) override;
  void unassign_room(const std::string& booking_id, const std::string& room_id) override;

 private:
  // Borrowed, not owned; the reference member leaves the class without copy assignment.
  Connection& db_;
};

class SqlitePayments final : public PaymentRepository {
 public:
  explicit SqlitePayments(Connection& db) : db_(db) {}
  std::vector<Payment> list(const std::string& property_id, const PaymentFilter& filter) override;
  std::optional<Payment> find(const std::string& property_id, const std::string& id) override;
  std::optional<Payment> find_by_checkout(const std::string& checkout_request_id) override;
  bool receipt_known(const std::string& receipt) override;
  std::optional<Payment> latest_prompt(const std::string& booking_id) override;
  bool any_completed(const std::string& booking_id) override;
  void create(const Payment& payment) override;
  void set_checkout(const std::string& id, const std::string& checkout_request_id,
                    const std::string& merchant_request_id) override;
  // Given both a from and a to value, plus an optional receipt and description that may each be
  // absent.
  bool settle(const std::string& id, const std::string& from, const std::string& to,
              const std::optional<std::string>& receipt, const std::optional<std::string>& description) override;
  // Pairs with take_early_result: both are keyed by the checkout request id, and the body is kept
  // as plain text.
  void keep_early_result(const std::string& checkout_request_id, const std::string& body) override;
  // Returns an optional, so a checkout id with nothing kept yields an empty result.
  std::optional<std::string> take_early_result(const std::string& checkout_request_id) override;

 private:
  Connection& db_;
};

class SqliteRefunds final : public RefundRepository {
 public:
  explicit SqliteRefunds(Connection& db) : db_(db) {}
  std::optional<Refund> find(const std::string& property_id, const std::string& id) override;
  // Answers with a single int64 total for one payment id.
  std::int64_t committed(const std::string& payment_id) override;
  void create(const Refund& refund) override;
  // Takes the time from the caller, as the other time-stamped writes here do.
  bool settle(const std::string& id, const std::string& to, UnixTime now) override;

 private:
  Connection& db_;
};

class SqliteUnmatchedPayments final : public UnmatchedPaymentRepository {
 public:
  explicit SqliteUnmatchedPayments(Connection& db) : db_(db) {}
  std::vector<UnmatchedPayment> list(const std::string& property_id) override;
  std::optional<UnmatchedPayment> find(const std::string& property_id, const std::string& id) override;
  bool receipt_known(const std::string& receipt) override;
  void create(const UnmatchedPayment& payment) override;
  // Ties an unmatched payment to both a booking id and a payment id in one call; the bool reports
  // the outcome.
  bool link(const std::string& id, const std::string& booking_id, const std::string& payment_id, UnixTime now) override;

 private:
  Connection& db_;
};

class SqliteApplicants final : public ApplicantRepository {
 public:
  explicit SqliteApplicants(Connection& db) : db_(db) {}
  std::vector<Applicant> list() override;
  // Looked up by email alone, with no property id, like every other applicant method.
  bool email_pending(const std::string& email) override;
  void create(const Applicant& applicant) override;
  std::optional<Applicant> find(const std::string& id) override;
  bool remove(const std::string& id) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
