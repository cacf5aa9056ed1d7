#include "http/json_body.hpp"

namespace brimhale::http {
namespace {

// Deeper than any body we take; the tree is never built for such a text.
constexpr int kMaxDepth = 32;

// Whether arrays and objects nest deeper than `limit`, strings skipped.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Checked<JsonBody> JsonBody::parse(const std::string& text) {
  if (nests_deeper_than(text, kMaxDepth)) return domain::invalid("The request body nests too deeply.");
  auto doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return domain::invalid("The request body is not valid JSON.");
  if (!doc.is_object()) return domain::invalid("The request body must be a JSON object.");
  return JsonBody(std::move(doc));
}

Checked<std::string> JsonBody::string(const std::string& field) const {
  const auto it = doc_.find(field);
  if (it == doc_.end() || it->is_null()) return domain::invalid("The field '" + field + "' is required.");
  if (!it->is_string()) return domain::invalid("The field '" + field + "' must be a string.");
  return it->get<std::string>();
}

}  // namespace brimhale::http
