/*
 * Declares a final SQLite-backed BookingRepository whose public methods all override the
 * interface. The object holds only a reference to a Connection, so several repositories can work
 * through one connection, and the caller must keep that connection alive for longer than the
 * repository.
 */
#pragma once

#include "storage/bookings.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteBookings final : public BookingRepository {
 public:
  // Explicit, so a Connection never turns into a repository by implicit conversion; the body is
  // empty, so nothing is opened or prepared at construction.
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
  // The current time comes in as a parameter rather than from a clock inside the repository, and
  // the int result is a count.
  int expire_holds(UnixTime now, int at_most) override;
  int expire_holds_overlapping(const std::string& property_id, const std::string& room_type_id,
                               const std::string& check_in, const std::string& check_out, UnixTime now) override;
  std::vector<std::string> rooms_taken(const std::string& property_id, const std::string& booking_id,
                                       const std::string& check_in, const std::string& check_out) override;
  std::vector<std::string> assigned_room_ids(const std::string& booking_id) override;
  void assign_room(const std::string& booking_id, const std::string& room_id) override;
  void unassign_room(const std::string& booking_id, const std::string& room_id) override;

 private:
  // A reference rather than an owner: the connection is neither closed nor moved along with this
  // object, and the reference member leaves the class without copy assignment.
  Connection& db_;
};

}  // namespace brimhale::storage
