/*
 * Reads and writes a property's contact details and check-in and check-out times, which are
 * columns of the property's own row.
 */
#include "storage/sqlite/property_settings.hpp"

namespace brimhale::storage {
namespace sql {
constexpr auto kFindSettings =
    "SELECT id, name, contact_email, contact_phone, address, check_in_time, check_out_time FROM properties"
    " WHERE id = ?1";
// The name is read but never written here. An unknown id updates nothing, and no error is reported
// because the change count is ignored.
constexpr auto kUpdateSettings =
    "UPDATE properties SET contact_email = ?2, contact_phone = ?3, address = ?4, check_in_time = ?5,"
    " check_out_time = ?6 WHERE id = ?1";
}  // namespace sql

std::optional<PropertySettings> SqlitePropertySettings::find(const std::string& property_id) {
  auto st = db_.prepare(sql::kFindSettings);
  st.bind(1, property_id);
  if (!st.step()) return std::nullopt;
  // Nullable columns come back as nullopt.
  return PropertySettings{st.text(0),          st.text(1),          st.optional_text(2), st.optional_text(3),
                          st.optional_text(4), st.optional_text(5), st.optional_text(6)};
}

void SqlitePropertySettings::update(const PropertySettings& p) {
  db_.change(sql::kUpdateSettings, p.id, p.contact_email, p.contact_phone, p.address, p.check_in_time,
             p.check_out_time);
}

}  // namespace brimhale::storage
