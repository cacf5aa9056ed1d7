#pragma once

#include <optional>
#include <string>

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

}  // namespace brimhale::storage
