/*
 * Turns menu rows into the API's JSON with camelCase keys. Prices kept in hundredths go out
 * through from_hundredths, and a category carries its items in the order its `items` vector holds
 * them.
 */
#include "menu/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::menu {

http::Json to_json(const storage::MenuItem& i) {
  return {{"id", i.id},
          {"categoryId", i.category_id},
          {"name", i.name},
          {"description", i.description},
          {"price", http::from_hundredths(i.price)},
          {"isActive", i.is_active},
          {"sortOrder", i.sort_order}};
}

http::Json to_json(const storage::MenuCategory& c) {
  auto items = http::Json::array();
  for (const auto& i : c.items) items.push_back(to_json(i));
  return {{"id", c.id}, {"name", c.name}, {"isActive", c.is_active}, {"sortOrder", c.sort_order}, {"items", items}};
}

}  // namespace brimhale::menu
