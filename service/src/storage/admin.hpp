#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

// The property's own details, as the settings page edits them. Absent
// values are empty, never blank text.
struct PropertySettings {
  std::string id;
  std::string name;
  std::optional<std::string> contact_email;
  std::optional<std::string> contact_phone;
  std::optional<std::string> address;
  std::optional<std::string> check_in_time;  // "HH:mm" or "HH:mm:ss"
  std::optional<std::string> check_out_time;
};

class PropertySettingsRepository {
 public:
  virtual ~PropertySettingsRepository() = default;
  virtual std::optional<PropertySettings> find(const std::string& property_id) = 0;
  // Writes every field but the id and the name.
  virtual void update(const PropertySettings& settings) = 0;
};

// What the reports read of one booking whose stay overlaps a range.
struct ReportStay {
  std::string room_type_id;
  std::string check_in_date;
  std::string check_out_date;
  std::int64_t num_rooms = 1;
  std::int64_t subtotal = 0;
  std::int64_t amount_paid = 0;
};

// The sums over the stays of one room type that lie wholly inside a range.
struct ReportTotal {
  std::string room_type_id;
  std::int64_t room_nights = 0;  // nights × rooms
  std::int64_t subtotal = 0;
  std::int64_t amount_paid = 0;
};

// Bookings of the property in one of the statuses whose stay has a night in
// [from, until): check-in before `until`, check-out after `from`. Stays are
// at most 366 nights, which backends may rely on.
class ReportRepository {
 public:
  virtual ~ReportRepository() = default;
  // Those whose every night is inside, summed per room type (types without
  // such a stay are left out).
  virtual std::vector<ReportTotal> inner_totals(const std::string& property_id,
                                                const std::vector<std::string>& statuses, const std::string& from,
                                                const std::string& until) = 0;
  // Those with nights both inside and outside, one by one.
  virtual std::vector<ReportStay> edge_stays(const std::string& property_id, const std::vector<std::string>& statuses,
                                             const std::string& from, const std::string& until) = 0;
};

// Values the service keeps across restarts, by name (the registered
// callback base, for one).
class KeptValueRepository {
 public:
  virtual ~KeptValueRepository() = default;
  virtual std::optional<std::string> find(const std::string& key) = 0;
  virtual void put(const std::string& key, const std::string& value) = 0;
};

}  // namespace brimhale::storage
