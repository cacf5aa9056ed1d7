#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/reply.hpp"

namespace brimhale::http {

// Typed readers for one field of a request's JSON object. A field that is
// missing or null counts as absent. Refusals start with `subject`, by default
// "The field '<key>'", so the console can show them as they stand.

bool present(const Json& object, const std::string& key);

// Trimmed text, not blank, at most `max_length` characters.
Checked<std::string> required_text(const Json& object, const std::string& key, size_t max_length,
                                   const std::string& subject = "");
// Trimmed text; absent or blank reads as nullopt.
Checked<std::optional<std::string>> optional_text(const Json& object, const std::string& key, size_t max_length,
                                                  const std::string& subject = "");
Checked<bool> boolean(const Json& object, const std::string& key, const std::string& subject = "");
Checked<std::int64_t> whole_number(const Json& object, const std::string& key, std::int64_t min, std::int64_t max,
                                   const std::string& subject = "");
// A decimal with at most two places, sent as a JSON number or as decimal
// text, read in hundredths; `min` and `max` are in hundredths too.
Checked<std::int64_t> hundredths(const Json& object, const std::string& key, std::int64_t min, std::int64_t max,
                                 const std::string& subject = "");
// A real calendar date written "YYYY-MM-DD".
Checked<std::string> calendar_date(const Json& object, const std::string& key, const std::string& subject = "");

bool is_calendar_date(const std::string& text);
// Hundredths back to a JSON number: whole values without a fraction.
Json from_hundredths(std::int64_t value);
// The same number written straight to text.
JsonWriter& write_hundredths(JsonWriter& w, std::int64_t value);

}  // namespace brimhale::http
