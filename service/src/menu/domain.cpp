/*
 * Keeps a property's menu categories and each category's items in order: every function works
 * within a storage Session, finds the category under the given property, answers not_found when it
 * or the item is missing, and only then writes. New categories and items get a random id and the
 * next place after the existing ones; removals place what is left anew, and reorders go through
 * domain::reorder, which may refuse. Edits are functions of the current record returning the
 * changed record or a refusal.
 */
#include "menu/domain.hpp"

#include <algorithm>

#include "common/crypto.hpp"
#include "domain/ordering.hpp"

namespace brimhale::menu {
namespace {

using domain::Outcome;
using storage::MenuCategory;
using storage::MenuItem;
using storage::Session;

domain::Refusal no_such_category() {
  return domain::not_found("This menu category does not exist.");
}
domain::Refusal no_such_item() {
  return domain::not_found("This item does not exist in this menu category.");
}

// Searches the items already loaded with the category, so an item of another category or property
// is not found; returns a copy.
std::optional<MenuItem> item_of(const MenuCategory& category, const std::string& item_id) {
  const auto it =
      std::find_if(category.items.begin(), category.items.end(), [&](const auto& item) { return item.id == item_id; });
  if (it == category.items.end()) return std::nullopt;
  return *it;
}

}  // namespace

std::vector<MenuCategory> list_menu(Session& s, const std::string& property_id) {
  return s.menu().list(property_id);
}

Outcome<MenuCategory> create_category(Session& s, MenuCategory category) {
  // Whatever id, items or order the caller sent are replaced: a new category starts empty and goes
  // after the property's existing ones.
  category.id = common::random_uuid();
  category.items.clear();
  category.sort_order = domain::next_place(domain::placements(s.menu().list(category.property_id)));
  s.menu().create_category(category);
  return category;
}

Outcome<MenuCategory> change_category(Session& s, const std::string& property_id, const std::string& id,
                                      const CategoryEdit& edit) {
  auto current = s.menu().find_category(property_id, id);
  if (!current) return no_such_category();
  auto changed = edit(std::move(*current));
  // A refusal from the edit is passed back as is and nothing is written.
  if (!changed) return changed;
  s.menu().update_category(*changed);
  return changed;
}

Outcome<std::vector<MenuCategory>> reorder_categories(Session& s, const std::string& property_id,
                                                      const std::vector<storage::Placement>& items) {
  // The label names the kind of record in any refusal reorder gives.
  auto placed = domain::reorder(domain::placements(s.menu().list(property_id)), items, "menu category");
  if (!placed) return placed.refusal();
  s.menu().place_categories(property_id, *placed);
  // Answers the list read again after the write, in its new order.
  return s.menu().list(property_id);
}

Outcome<std::string> remove_category(Session& s, const std::string& property_id, const std::string& id) {
  if (!s.menu().remove_category(property_id, id)) return no_such_category();
  // The remaining categories are placed anew from the list read after the removal.
  s.menu().place_categories(property_id, domain::renumbered(domain::placements(s.menu().list(property_id))));
  return id;
}

Outcome<MenuItem> create_item(Session& s, const std::string& property_id, const std::string& category_id,
                              MenuItem item) {
  const auto category = s.menu().find_category(property_id, category_id);
  if (!category) return no_such_category();
  item.id = common::random_uuid();
  // The category id comes from the category found under the property, not from the caller's item.
  item.category_id = category->id;
  item.sort_order = domain::next_place(domain::placements(category->items));
  s.menu().create_item(item);
  return item;
}

Outcome<MenuItem> change_item(Session& s, const std::string& property_id, const std::string& category_id,
                              const std::string& item_id, const ItemEdit& edit) {
  const auto category = s.menu().find_category(property_id, category_id);
  if (!category) return no_such_category();
  // The item must belong to this category, found under this property.
  auto current = item_of(*category, item_id);
  if (!current) return no_such_item();
  auto changed = edit(std::move(*current));
  if (!changed) return changed;
  s.menu().update_item(*changed);
  return changed;
}

Outcome<MenuCategory> reorder_items(Session& s, const std::string& property_id, const std::string& category_id,
                                    const std::vector<storage::Placement>& items) {
  const auto category = s.menu().find_category(property_id, category_id);
  if (!category) return no_such_category();
  auto placed = domain::reorder(domain::placements(category->items), items, "menu item");
  if (!placed) return placed.refusal();
  s.menu().place_items(category->id, *placed);
  // Read again so the answer shows the items in their new places.
  return *s.menu().find_category(property_id, category->id);
}

Outcome<std::string> remove_item(Session& s, const std::string& property_id, const std::string& category_id,
                                 const std::string& item_id) {
  const auto category = s.menu().find_category(property_id, category_id);
  if (!category) return no_such_category();
  // Removes by the found category's id, so an item id from elsewhere removes nothing and answers
  // not_found.
  if (!s.menu().remove_item(category->id, item_id)) return no_such_item();
  // Read again after the removal so only the remaining items are placed.
  const auto rest = s.menu().find_category(property_id, category->id);
  s.menu().place_items(category->id, domain::renumbered(domain::placements(rest->items)));
  return item_id;
}

}  // namespace brimhale::menu
