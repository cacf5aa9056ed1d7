/*
 * Turns a PATCH body into a SettingsChange. A body naming 'name' is refused outright. Then one
 * table-driven loop reads each settings key, enforces its length limit and form rule, and stops at
 * the first refusal. A key absent from the body leaves the outer optional empty, so the stored
 * value stays.
 */
#include "property/validation.hpp"

#include "http/json_fields.hpp"

namespace brimhale::property {
namespace {

using Field = std::optional<std::optional<std::string>>;

// Absent: nullopt; given: the trimmed text, or nullopt inside when empty.
http::Checked<Field> field(const http::Json& body, const char* key, size_t max_length,
                           bool (*valid)(const std::string&), const char* form) {
  // A key that is sent, even as null, goes on to optional_text; only an absent key keeps the
  // stored value.
  if (!body.contains(key)) return Field{};
  auto text = http::optional_text(body, key, max_length);
  if (!text) return text.refusal();
  // The form rule runs only when there is text, so clearing a field never fails its check; address
  // has no rule (valid is null) and is only length-limited.
  if (*text && valid && !valid(**text))
    return domain::invalid(std::string("The field '") + key + "' must be " + form + ".");
  return Field{*text};
}

}  // namespace

http::Checked<SettingsChange> read_settings_change(const http::Json& body) {
  if (body.contains("name")) return domain::invalid("The field 'name' cannot be changed here.");
  SettingsChange c;
  const struct {
    const char* key;
    size_t max_length;
    bool (*valid)(const std::string&);
    const char* form;
    // Pointer to the SettingsChange member, so the one loop below fills all five fields.
    Field SettingsChange::*slot;
  } fields[] = {
      {"contactEmail", 254, is_email, "an e-mail address", &SettingsChange::contact_email},
      {"contactPhone", 16, is_phone, "a phone number of digits, with an optional leading +",
       &SettingsChange::contact_phone},
      {"address", 500, nullptr, "", &SettingsChange::address},
      {"checkInTime", 8, is_time_of_day, "a time HH:mm between 00:00 and 23:59", &SettingsChange::check_in_time},
      {"checkOutTime", 8, is_time_of_day, "a time HH:mm between 00:00 and 23:59", &SettingsChange::check_out_time},
  };
  for (const auto& f : fields) {
    auto value = field(body, f.key, f.max_length, f.valid, f.form);
    if (!value) return value.refusal();
    c.*f.slot = *value;
  }
  return c;
}

}  // namespace brimhale::property
