/*
 * Validates a reorder body into storage placements. It refuses at the first problem, with a
 * message naming the field and the entry, counted from 1.
 */
#include "http/reorder_body.hpp"

#include "http/json_fields.hpp"

namespace brimhale::http {
namespace {
// Far above any list a property keeps.
constexpr size_t kMaxItems = 1000;
constexpr std::int64_t kMaxPosition = 1'000'000;
}  // namespace

Checked<std::vector<storage::Placement>> read_reorder_items(const Json& body) {
  const auto it = body.find("items");
  if (it == body.end() || !it->is_array() || it->empty()) {
    return domain::invalid("The field 'items' must be a list of rows with 'id' and 'sortOrder'.");
  }
  if (it->size() > kMaxItems) {
    return domain::invalid("The field 'items' may hold at most " + std::to_string(kMaxItems) + " rows.");
  }
  std::vector<storage::Placement> out;
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& row = (*it)[i];
    // For the third row this suffix reads ` of entry 3 in 'items'`, and it is appended to the
    // field's own wording.
    const auto entry = " of entry " + std::to_string(i + 1) + " in 'items'";
    if (!row.is_object()) {
      return domain::invalid("Entry " + std::to_string(i + 1) +
                             " in 'items' must be an object with 'id' and 'sortOrder'.");
    }
    auto id = required_text(row, "id", 100, "The 'id'" + entry);
    if (!id) return id.refusal();
    auto place = whole_number(row, "sortOrder", 0, kMaxPosition, "The 'sortOrder'" + entry);
    if (!place) return place.refusal();
    // The placements keep the order of the rows in the body.
    out.push_back({*id, *place});
  }
  return out;
}

}  // namespace brimhale::http
