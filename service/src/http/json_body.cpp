/*
 * Parses a request body into a JSON object and reads required string fields, with refusals that
 * name the field.
 */
#include "http/json_body.hpp"

namespace brimhale::http {

Checked<JsonBody> JsonBody::parse(const std::string& text) {
  // Parsing without exceptions yields a discarded value for malformed JSON.
  auto doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return domain::invalid("The request body is not valid JSON.");
  if (!doc.is_object()) return domain::invalid("The request body must be a JSON object.");
  return JsonBody(std::move(doc));
}

Checked<std::string> JsonBody::string(const std::string& field) const {
  const auto it = doc_.find(field);
  // A null value counts as missing.
  if (it == doc_.end() || it->is_null()) return domain::invalid("The field '" + field + "' is required.");
  if (!it->is_string()) return domain::invalid("The field '" + field + "' must be a string.");
  return it->get<std::string>();
}

}  // namespace brimhale::http
