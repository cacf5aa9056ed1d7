#pragma once

#include <optional>
#include <string>

#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::property {

// A change of the property's details: each field given replaces the stored
// one (nullopt inside clears it); fields not given stay.
struct SettingsChange {
  std::optional<std::optional<std::string>> contact_email;
  std::optional<std::optional<std::string>> contact_phone;
  std::optional<std::optional<std::string>> address;
  std::optional<std::optional<std::string>> check_in_time;
  std::optional<std::optional<std::string>> check_out_time;
};

// The form rules, each true for an acceptable text.
bool is_email(const std::string& text);
bool is_phone(const std::string& text);        // digits, an optional leading "+"
bool is_time_of_day(const std::string& text);  // "HH:mm" or "HH:mm:ss", 00:00 to 23:59

domain::Outcome<storage::PropertySettings> settings_of(storage::Session& s, const std::string& property_id);
domain::Outcome<storage::PropertySettings> change_settings(storage::Session& s, const std::string& property_id,
                                                           const SettingsChange& change);

}  // namespace brimhale::property
