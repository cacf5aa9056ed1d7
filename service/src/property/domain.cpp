/*
 * Validates contact text formats, and reads and patches a property's settings through a storage
 * session. change_settings loads the current settings through settings_of and overlays only the
 * fields the change names. It then writes the whole record back.
 */
#include "property/domain.hpp"

#include <algorithm>
#include <cctype>

namespace brimhale::property {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

int two_digits(std::string_view s) {
  return (s[0] - '0') * 10 + (s[1] - '0');
}

// The outer optional says whether a field was sent, and the inner one is the new value. For
// example, given {nullopt} clears the stored value, while an empty outer leaves it alone.
void apply(std::optional<std::string>& stored, const std::optional<std::optional<std::string>>& given) {
  if (given) stored = *given;
}

}  // namespace

bool is_email(const std::string& text) {
  const auto at = text.find('@');
  // Requires exactly one '@', and it must not be the first character.
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); })) {
    return false;
  }
  const auto domain = std::string_view(text).substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && domain.back() != '.' && domain.find("..") == std::string::npos;
}

bool is_phone(const std::string& text) {
  const std::string_view digits = text.starts_with('+') ? std::string_view(text).substr(1) : std::string_view(text);
  // A single leading '+' is dropped, then 7 to 15 digits are required. So "+1234567" passes, and
  // "+12 345 67" fails on the spaces.
  return all_digits(digits) && digits.size() >= 7 && digits.size() <= 15;
}

bool is_time_of_day(const std::string& text) {
  // Accepts HH:MM or HH:MM:SS. The length check comes first, so the index reads below stay in
  // bounds; "12:30" passes and "24:00" fails.
  if (text.size() != 5 && text.size() != 8) return false;
  const std::string_view t(text);
  if (t[2] != ':' || !all_digits(t.substr(0, 2)) || !all_digits(t.substr(3, 2))) return false;
  if (two_digits(t.substr(0, 2)) > 23 || two_digits(t.substr(3, 2)) > 59) return false;
  if (t.size() == 8) return t[5] == ':' && all_digits(t.substr(6, 2)) && two_digits(t.substr(6, 2)) <= 59;
  return true;
}

domain::Outcome<storage::PropertySettings> settings_of(storage::Session& s, const std::string& property_id) {
  auto found = s.property_settings().find(property_id);
  if (!found) return domain::not_found("This property does not exist.");
  return *found;
}

domain::Outcome<storage::PropertySettings> change_settings(storage::Session& s, const std::string& property_id,
                                                           const SettingsChange& change) {
  auto settings = settings_of(s, property_id);
  // A missing property returns the not found refusal unchanged, and nothing is written.
  if (!settings) return settings;
  apply(settings->contact_email, change.contact_email);
  apply(settings->contact_phone, change.contact_phone);
  apply(settings->address, change.address);
  apply(settings->check_in_time, change.check_in_time);
  apply(settings->check_out_time, change.check_out_time);
  s.property_settings().update(*settings);
  return settings;
}

}  // namespace brimhale::property
