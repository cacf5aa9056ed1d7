// A database written by an older version opens with the newer schema steps
// applied over its rows.
#include <gtest/gtest.h>

#include "service_fixture.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/sqlite/migrations/migrations.hpp"
#include "storage/sqlite/sqlite_storage.hpp"

namespace brimhale::testing {
namespace {

// Applies the steps before `first_new` by hand, as an older version did.
void apply_steps_before(storage::Connection& db, int first_new) {
  // The table is created by hand because the older steps are applied outside SqliteStorage; its
  // rows tell SqliteStorage, opened later, which versions are already in place.
  db.execute(
      "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT "
      "NULL)");
  for (const auto& m : storage::all_migrations()) {
    // The break relies on all_migrations being ordered by ascending version.
    if (m.version >= first_new) break;
    db.execute(std::string(m.sql));
    // Each applied step is recorded with its version, its name and an applied_at of 0.
    db.change("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?1, ?2, 0)", std::int64_t{m.version},
              m.name);
  }
}

TEST(SqliteUpgrade, AnOlderDatabaseKeepsItsRoomsInCreationOrder) {
  TempDir dir;
  const auto file = dir.path() / "brimhale.db";
  std::vector<std::string> properties;
  {
    storage::Connection db(file);
    // Only the steps before 11 are applied, so step 11 and the later steps run over the rows
    // inserted below when SqliteStorage opens the file.
    apply_steps_before(db, 11);
    // The properties come from the earlier steps themselves; the test needs at least two of them
    // and keeps their ids in insertion order.
    auto listed = db.prepare("SELECT id FROM properties ORDER BY rowid");
    while (listed.step()) properties.push_back(listed.text(0));
    ASSERT_GE(properties.size(), 2u);
    constexpr auto kType =
        "INSERT INTO room_types (id, property_id, slug, name, max_adults, max_children, total_units, base_price)"
        " VALUES (?1, ?2, ?1, ?1, 2, 0, 5, 100)";
    db.change(kType, "t-a", properties[0]);
    db.change(kType, "t-b", properties[0]);
    db.change(kType, "t-o", properties[1]);
    constexpr auto kRoom =
        "INSERT INTO rooms (id, property_id, room_type_id, room_number, status) VALUES (?1, ?2, ?3, ?4, 'active')";
    // Rooms are inserted out of number order and across types and properties (9, then the other
    // property's 1, then 5, then 1), so the listing can show that insertion order survives, not
    // number or type order.
    db.change(kRoom, "r-9", properties[0], "t-b", "9");
    db.change(kRoom, "r-o", properties[1], "t-o", "1");
    db.change(kRoom, "r-5", properties[0], "t-a", "5");
    db.change(kRoom, "r-1", properties[0], "t-b", "1");
  }

  // Opening the file applies every remaining step, which the next line checks against the last
  // known version.
  storage::SqliteStorage store(file);
  EXPECT_EQ(store.schema_version(), storage::all_migrations().back().version);
  // Lists one property's rooms through a storage query, with an optional type filter, and keeps
  // only the ids.
  const auto ids = [&](const std::string& property, std::optional<std::string> type) {
    storage::RoomFilter filter;
    filter.room_type_id = std::move(type);
    std::vector<std::string> out;
    for (const auto& r : store.query([&](storage::Session& s) { return s.rooms().list(property, filter); }))
      out.push_back(r.id);
    return out;
  };
  using V = std::vector<std::string>;
  // r-9, r-5, r-1 is insertion order, although sorting by number would put them the other way
  // round; the type filter keeps that order, and the other property's room appears only under its
  // own property.
  EXPECT_EQ(ids(properties[0], std::nullopt), (V{"r-9", "r-5", "r-1"}));
  EXPECT_EQ(ids(properties[0], "t-b"), (V{"r-9", "r-1"}));
  EXPECT_EQ(ids(properties[1], std::nullopt), V{"r-o"});
}

// Money an older version held as a failed payment with an unmatched twin is
// the booking's completed payment; a twin staff linked already keeps the
// money where the link put it. A prompt closed for want of an answer is
// marked so.
TEST(SqliteUpgrade, HeldMoneyBecomesACompletedPaymentOfItsBooking) {
  TempDir dir;
  const auto file = dir.path() / "brimhale.db";
  std::string property;
  {
    storage::Connection db(file);
    // Only the steps before 14 are applied, so the upgrade from 14 onward runs over the payments
    // and unmatched rows inserted below.
    apply_steps_before(db, 14);
    auto listed = db.prepare("SELECT id FROM properties ORDER BY rowid");
    ASSERT_TRUE(listed.step());
    property = listed.text(0);
    while (listed.step()) {
    }
    db.change(
        "INSERT INTO room_types (id, property_id, slug, name, max_adults, max_children, total_units, base_price)"
        " VALUES ('t', ?1, 't', 't', 2, 0, 5, 100)",
        property);
    // Four bookings with a subtotal and deposit of 20000 each: one cancelled, two pending with
    // nothing paid, and one confirmed that already shows 20000 paid.
    constexpr auto kBooking =
        "INSERT INTO bookings (id, property_id, booking_code, status, guest_first_name, guest_last_name, guest_email,"
        " guest_phone, check_in_date, check_out_date, num_adults, num_children, num_rooms, room_type_id, subtotal,"
        " deposit, amount_paid, created_at, hold_until)"
        " VALUES (?1, ?2, ?1, ?3, 'A', 'O', 'a@example.com', '0712345678', '2030-01-10', '2030-01-12', 1, 0, 1, 't',"
        " 20000, 20000, ?4, 0, 0)";
    db.change(kBooking, "CANCELD1", property, "cancelled", std::int64_t{0});
    db.change(kBooking, "PENDING1", property, "pending_payment", std::int64_t{0});
    db.change(kBooking, "LINKED01", property, "confirmed", std::int64_t{20000});
    db.change(kBooking, "WAITING1", property, "pending_payment", std::int64_t{0});
    const std::optional<std::string> none;
    constexpr auto kPayment =
        "INSERT INTO payments (id, property_id, booking_id, type, amount, provider, status, receipt,"
        " checkout_request_id, result_description, created_at) VALUES (?1, ?2, ?3, 'full', ?4, ?5, 'failed', ?6, ?7, "
        "?8, 0)";
    // p-cancelled holds 10000 for a cancelled booking under receipt RHELD00001, and u-cancelled is
    // its twin with the same receipt.
    db.change(kPayment, "p-cancelled", property, "CANCELD1", std::int64_t{10000}, "mpesa", "RHELD00001", "ws-1",
              "Paid, but the booking is cancelled: held as unmatched money for a refund.");
    // A prompt's success without a receipt was held under its checkout id.
    db.change(kPayment, "p-excess", property, "PENDING1", std::int64_t{30000}, "mpesa", none, "ws-2",
              "Paid, but it is more than the balance due: held as unmatched money for a refund.");
    // p-linked shares receipt RHELD00003 with p-link, a completed payment, and its twin u-linked
    // already points at p-link; the test expects the money to count only through that link.
    db.change(kPayment, "p-linked", property, "LINKED01", std::int64_t{20000}, "mpesa_c2b", "RHELD00003", none,
              "Paid, but the booking is cancelled: held as unmatched money for a refund.");
    // p-closed and p-cancelled-by-guest differ only in their result text: the first reads as
    // closed without an answer, and the second as a refusal by the payer.
    db.change(kPayment, "p-closed", property, "WAITING1", std::int64_t{20000}, "mpesa", none, "ws-4",
              "Closed without an answer from M-Pesa: The transaction is being processed");
    db.change(kPayment, "p-cancelled-by-guest", property, "WAITING1", std::int64_t{20000}, "mpesa", none, "ws-5",
              "Request cancelled by user");
    db.change(
        "INSERT INTO payments (id, property_id, booking_id, type, amount, provider, status, receipt, created_at)"
        " VALUES ('p-link', ?1, 'LINKED01', 'full', 20000, 'mpesa_c2b', 'completed', 'RHELD00003', 0)",
        property);
    // linked_at becomes 1 when a payment_id is given and NULL otherwise, so only u-linked starts
    // out as linked.
    constexpr auto kUnmatched =
        "INSERT INTO unmatched_payments (id, property_id, amount, phone_number, receipt, bill_reference, note,"
        " created_at, booking_id, payment_id, linked_at)"
        " VALUES (?1, ?2, ?3, '254712345678', ?4, ?5, 'held', 0, ?6, ?7, CASE WHEN ?7 IS NULL THEN NULL ELSE 1 END)";
    // Each twin's receipt matches its payment's receipt, or its checkout id when the payment had
    // no receipt (u-excess uses ws-2), and bill_reference carries the booking code.
    db.change(kUnmatched, "u-cancelled", property, std::int64_t{10000}, "RHELD00001", "CANCELD1", none, none);
    db.change(kUnmatched, "u-excess", property, std::int64_t{30000}, "ws-2", "PENDING1", none, none);
    db.change(kUnmatched, "u-linked", property, std::int64_t{20000}, "RHELD00003", "LINKED01", "LINKED01", "p-link");
    // u-nobooking names no booking, matches no payment and has no property id.
    db.change(kUnmatched, "u-nobooking", none, std::int64_t{500}, "RNOCODE001", "ROOM 12", none, none);
  }

  storage::SqliteStorage store(file);
  EXPECT_EQ(store.schema_version(), storage::all_migrations().back().version);
  store.query([&](storage::Session& s) {
    const auto payment = [&](const char* id) { return s.payments().find(property, id); };
    const auto booking = [&](const char* id) { return s.bookings().find(property, id); };
    // Both held payments become completed; CANCELD1 is credited 10000 but stays cancelled.
    EXPECT_EQ(payment("p-cancelled")->status, "completed");
    EXPECT_EQ(payment("p-excess")->status, "completed");
    EXPECT_EQ(payment("p-linked")->status, "failed") << "its money counts through the link";
    EXPECT_EQ(booking("CANCELD1")->amount_paid, 10000);
    EXPECT_EQ(booking("CANCELD1")->status, "cancelled");
    // PENDING1 is credited 30000, above its 20000 subtotal, and becomes confirmed.
    EXPECT_EQ(booking("PENDING1")->amount_paid, 30000);
    EXPECT_EQ(booking("PENDING1")->status, "confirmed");
    // LINKED01 stays at 20000, so the linked twin's money is not added a second time.
    EXPECT_EQ(booking("LINKED01")->amount_paid, 20000);
    EXPECT_TRUE(payment("p-closed")->closed_unanswered);
    EXPECT_FALSE(payment("p-cancelled-by-guest")->closed_unanswered);
    std::vector<std::string> left;
    // Only the row with no booking is still listed as unmatched, while u-linked can still be found
    // by id.
    for (const auto& u : s.unmatched_payments().list(property)) left.push_back(u.id);
    EXPECT_EQ(left, std::vector<std::string>{"u-nobooking"});
    EXPECT_TRUE(s.unmatched_payments().find(property, "u-linked").has_value());
    // The lambda returns 0 only because query hands back whatever the callback returns.
    return 0;
  });
}

}  // namespace
}  // namespace brimhale::testing
