#include "menu/validation.hpp"

#include "http/json_fields.hpp"

namespace brimhale::menu {
namespace {

using http::Checked;
using http::Json;

constexpr std::int64_t kMaxPrice = 1'000'000'000'00;  // hundredths

// What every body of the menu shares: the name, the flag and a sort order
// that is checked and then left to the list.
template <class Row>
std::optional<domain::Refusal> apply_common(const Json& body, Row& row, bool creating) {
  const auto wanted = [&](const char* key) { return creating || body.contains(key); };
  if (wanted("name")) {
    auto name = http::required_text(body, "name", 200);
    if (!name) return name.refusal();
    row.name = *name;
  }
  // New rows are active unless they say otherwise.
  if (creating ? http::present(body, "isActive") : body.contains("isActive")) {
    auto active = http::boolean(body, "isActive");
    if (!active) return active.refusal();
    row.is_active = *active;
  }
  if (http::present(body, "sortOrder")) {
    auto place = http::whole_number(body, "sortOrder", 0, 1'000'000);
    if (!place) return place.refusal();
  }
  return std::nullopt;
}

}  // namespace

Checked<storage::MenuCategory> apply_category_body(const Json& body, storage::MenuCategory category, bool creating) {
  if (auto refused = apply_common(body, category, creating)) return *refused;
  return category;
}

Checked<storage::MenuItem> apply_item_body(const Json& body, storage::MenuItem item, bool creating) {
  if (auto refused = apply_common(body, item, creating)) return *refused;
  if (creating || body.contains("description")) {
    auto description = http::optional_text(body, "description", 2000);
    if (!description) return description.refusal();
    item.description = description->value_or("");
  }
  if (creating || body.contains("price")) {
    auto price = http::hundredths(body, "price", 0, kMaxPrice);
    if (!price) return price.refusal();
    item.price = *price;
  }
  return item;
}

}  // namespace brimhale::menu
