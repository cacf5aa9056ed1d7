/*
 * SQLite bodies for property settings, report stays and kept key-value pairs; each call prepares
 * its statement on the shared connection, binds values by number and maps result columns by
 * position into the record types.
 */
#include "storage/sqlite/admin.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kFindSettings =
    "SELECT id, name, contact_email, contact_phone, address, check_in_time, check_out_time FROM properties"
    " WHERE id = ?1";
// The id is ?1 and is used only in the WHERE clause, and the name is never set, so an update
// leaves both as they were.
constexpr auto kUpdateSettings =
    "UPDATE properties SET contact_email = ?2, contact_phone = ?3, address = ?4, check_in_time = ?5,"
    " check_out_time = ?6 WHERE id = ?1";

// One status at a time, so each probe is a range on the status index.
// Stays last at most 366 nights, which bounds the check-in from below.
constexpr auto kStays =
    "SELECT room_type_id, check_in_date, check_out_date, num_rooms, subtotal, amount_paid FROM bookings"
    " WHERE property_id = ?1 AND status = ?2 AND check_in_date < ?4 AND check_in_date >= date(?3, '-366 days')"
    " AND check_out_date > ?3";

constexpr auto kFindKept = "SELECT value FROM kept_values WHERE key = ?1";
// An upsert: a second put for the same key replaces the stored value instead of failing on the
// key.
constexpr auto kPutKept =
    "INSERT INTO kept_values (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
}  // namespace sql

std::optional<PropertySettings> SqlitePropertySettings::find(const std::string& property_id) {
  auto st = db_.prepare(sql::kFindSettings);
  st.bind(1, property_id);
  // No row means no such property; only the first row is read.
  if (!st.step()) return std::nullopt;
  // The SELECT's column order must match PropertySettings' field order, the five optional fields
  // read as nullable text.
  return PropertySettings{st.text(0),          st.text(1),          st.optional_text(2), st.optional_text(3),
                          st.optional_text(4), st.optional_text(5), st.optional_text(6)};
}

void SqlitePropertySettings::update(const PropertySettings& p) {
  db_.change(sql::kUpdateSettings, p.id, p.contact_email, p.contact_phone, p.address, p.check_in_time,
             p.check_out_time);
}

std::vector<ReportStay> SqliteReports::stays(const std::string& property_id, const std::vector<std::string>& statuses,
                                             const std::string& from, const std::string& until) {
  std::vector<ReportStay> out;
  for (const auto& status : statuses) {
    // A fresh statement for each status; rows are appended status by status, so a status listed
    // twice yields its stays twice.
    auto st = db_.prepare(sql::kStays);
    st.bind(1, property_id).bind(2, status).bind(3, from).bind(4, until);
    while (st.step()) {
      out.push_back({st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4), st.integer(5)});
    }
  }
  return out;
}

std::optional<std::string> SqliteKeptValues::find(const std::string& key) {
  auto st = db_.prepare(sql::kFindKept);
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

void SqliteKeptValues::put(const std::string& key, const std::string& value) {
  db_.change(sql::kPutKept, key, value);
}

}  // namespace brimhale::storage
