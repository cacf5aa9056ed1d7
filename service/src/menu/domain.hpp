#pragma once

#include <functional>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::menu {

// The rules of a property's restaurant menu, over one unit of work: items
// live in one category of the property, new categories and items join the
// end of their list, and deleting a category deletes its items with it.

std::vector<storage::MenuCategory> list_menu(storage::Session& s, const std::string& property_id);
// `category` names its property; it gets a fresh id and no items.
domain::Outcome<storage::MenuCategory> create_category(storage::Session& s, storage::MenuCategory category);
using CategoryEdit = std::function<domain::Outcome<storage::MenuCategory>(storage::MenuCategory)>;
domain::Outcome<storage::MenuCategory> change_category(storage::Session& s, const std::string& property_id,
                                                       const std::string& id, const CategoryEdit& edit);
domain::Outcome<std::vector<storage::MenuCategory>> reorder_categories(storage::Session& s,
                                                                       const std::string& property_id,
                                                                       const std::vector<storage::Placement>& items);
// Answers the category's id.
domain::Outcome<std::string> remove_category(storage::Session& s, const std::string& property_id,
                                             const std::string& id);

domain::Outcome<storage::MenuItem> create_item(storage::Session& s, const std::string& property_id,
                                               const std::string& category_id, storage::MenuItem item);
using ItemEdit = std::function<domain::Outcome<storage::MenuItem>(storage::MenuItem)>;
domain::Outcome<storage::MenuItem> change_item(storage::Session& s, const std::string& property_id,
                                               const std::string& category_id, const std::string& item_id,
                                               const ItemEdit& edit);
// Answers the category with its items in their new order.
domain::Outcome<storage::MenuCategory> reorder_items(storage::Session& s, const std::string& property_id,
                                                     const std::string& category_id,
                                                     const std::vector<storage::Placement>& items);
domain::Outcome<std::string> remove_item(storage::Session& s, const std::string& property_id,
                                         const std::string& category_id, const std::string& item_id);

}  // namespace brimhale::menu
