/*
 * Stores menu categories and their items, and joins them back into nested MenuCategory values on
 * read. Each SELECT is built from a shared column prefix plus a WHERE tail, and category_row and
 * item_row depend on that prefix's column order. Category statements match on property and id.
 * Item statements match on category and id, so property scoping for items rests on the category id
 * the caller passes.
 */
#include <unordered_map>

#include "storage/sqlite/menu.hpp"

namespace brimhale::storage {
namespace sql {
// Ends in a space so each tail below can be appended straight after the FROM clause.
constexpr auto kCategoryColumns = "SELECT id, property_id, name, is_active, sort_order FROM menu_categories ";
constexpr auto kListCategories = "WHERE property_id = ?1 ORDER BY sort_order, rowid";
constexpr auto kFindCategory = "WHERE property_id = ?1 AND id = ?2";
constexpr auto kItemColumns =
    "SELECT i.id, i.category_id, i.name, i.description, i.price, i.is_active, i.sort_order FROM menu_items i ";
constexpr auto kItemsOfProperty =
    "JOIN menu_categories c ON c.id = i.category_id WHERE c.property_id = ?1 ORDER BY i.sort_order, i.rowid";
constexpr auto kItemsOfCategory = "WHERE i.category_id = ?1 ORDER BY i.sort_order, i.rowid";
constexpr auto kInsertCategory =
    "INSERT INTO menu_categories (id, property_id, name, is_active, sort_order) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr auto kUpdateCategory =
    "UPDATE menu_categories SET name = ?3, is_active = ?4, sort_order = ?5 WHERE id = ?1 AND property_id = ?2";
// The subquery resolves the category only within ?1, so a category id from another property
// deletes no items.
constexpr auto kDeleteItemsOfCategory =
    "DELETE FROM menu_items WHERE category_id = (SELECT id FROM menu_categories WHERE property_id = ?1 AND id = ?2)";
constexpr auto kDeleteCategory = "DELETE FROM menu_categories WHERE property_id = ?1 AND id = ?2";
constexpr auto kPlaceCategory = "UPDATE menu_categories SET sort_order = ?3 WHERE property_id = ?1 AND id = ?2";
constexpr auto kInsertItem =
    "INSERT INTO menu_items (id, category_id, name, description, price, is_active, sort_order)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr auto kUpdateItem =
    "UPDATE menu_items SET name = ?3, description = ?4, price = ?5, is_active = ?6, sort_order = ?7"
    " WHERE id = ?1 AND category_id = ?2";
constexpr auto kDeleteItem = "DELETE FROM menu_items WHERE category_id = ?1 AND id = ?2";
constexpr auto kPlaceItem = "UPDATE menu_items SET sort_order = ?3 WHERE category_id = ?1 AND id = ?2";
}  // namespace sql

namespace {

// Column indexes follow kCategoryColumns. is_active is true for any nonzero value, and items
// starts empty for the caller to fill.
MenuCategory category_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.integer(3) != 0, st.integer(4), {}};
}

MenuItem item_row(const Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4), st.integer(5) != 0, st.integer(6)};
}

// Stores a bool as 1 or 0 in the INTEGER flag columns.
std::int64_t flag(bool value) {
  return value ? 1 : 0;
}

}  // namespace

std::vector<MenuCategory> SqliteMenu::list(const std::string& property_id) {
  auto st = db_.prepare(std::string(sql::kCategoryColumns) + sql::kListCategories);
  st.bind(1, property_id);
  std::vector<MenuCategory> out;
  while (st.step()) out.push_back(category_row(st));

  // Pointers into out stay valid only because out gets no more elements after this point.
  std::unordered_map<std::string, MenuCategory*> by_id;
  for (auto& c : out) by_id.emplace(c.id, &c);
  // Uses one query, through the join, for every item of the property instead of one query per
  // category. Each item is appended to its category in sort_order, then rowid.
  auto items = db_.prepare(std::string(sql::kItemColumns) + sql::kItemsOfProperty);
  items.bind(1, property_id);
  while (items.step()) {
    auto item = item_row(items);
    if (const auto it = by_id.find(item.category_id); it != by_id.end()) it->second->items.push_back(std::move(item));
  }
  return out;
}

std::optional<MenuCategory> SqliteMenu::find_category(const std::string& property_id, const std::string& id) {
  auto st = db_.prepare(std::string(sql::kCategoryColumns) + sql::kFindCategory);
  st.bind(1, property_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  auto category = category_row(st);
  // Items are read only after the category is found, so an id from another property returns
  // nullopt without reading any items.
  auto items = db_.prepare(std::string(sql::kItemColumns) + sql::kItemsOfCategory);
  items.bind(1, category.id);
  while (items.step()) category.items.push_back(item_row(items));
  return category;
}

void SqliteMenu::create_category(const MenuCategory& c) {
  db_.change(sql::kInsertCategory, c.id, c.property_id, c.name, flag(c.is_active), c.sort_order);
}

// id and property_id are match keys, not updated fields. A mismatch changes no row and reports
// nothing.
void SqliteMenu::update_category(const MenuCategory& c) {
  db_.change(sql::kUpdateCategory, c.id, c.property_id, c.name, flag(c.is_active), c.sort_order);
}

bool SqliteMenu::remove_category(const std::string& property_id, const std::string& id) {
  // Explicitly, not by the cascade alone: the contract does not rest on a
  // connection setting.
  db_.change(sql::kDeleteItemsOfCategory, property_id, id);
  // True only when the category row itself was deleted; the number of items removed is not
  // reported.
  return db_.change(sql::kDeleteCategory, property_id, id) > 0;
}

void SqliteMenu::place_categories(const std::string& property_id, const std::vector<Placement>& rows) {
  for (const auto& row : rows) db_.change(sql::kPlaceCategory, property_id, row.id, row.sort_order);
}

void SqliteMenu::create_item(const MenuItem& i) {
  db_.change(sql::kInsertItem, i.id, i.category_id, i.name, i.description, i.price, flag(i.is_active), i.sort_order);
}

void SqliteMenu::update_item(const MenuItem& i) {
  // category_id only selects the row, so an item cannot be moved to another category here. A wrong
  // pair changes nothing.
  db_.change(sql::kUpdateItem, i.id, i.category_id, i.name, i.description, i.price, flag(i.is_active), i.sort_order);
}

bool SqliteMenu::remove_item(const std::string& category_id, const std::string& id) {
  return db_.change(sql::kDeleteItem, category_id, id) > 0;
}

void SqliteMenu::place_items(const std::string& category_id, const std::vector<Placement>& rows) {
  // Runs one UPDATE per placement; unknown ids are skipped silently.
  for (const auto& row : rows) db_.change(sql::kPlaceItem, category_id, row.id, row.sort_order);
}

}  // namespace brimhale::storage
