#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/placement.hpp"

namespace brimhale::storage {

// What a property shows guests: its restaurant menu. Every call names the
// property (items through their category, which the caller has found in the
// property first), so a record of another property is simply not found.

struct MenuItem {
  std::string id;
  std::string category_id;
  std::string name;
  std::string description;
  std::int64_t price = 0;  // hundredths
  bool is_active = true;
  std::int64_t sort_order = 0;
};

struct MenuCategory {
  std::string id;
  std::string property_id;
  std::string name;
  bool is_active = true;
  std::int64_t sort_order = 0;
  std::vector<MenuItem> items;  // read only, in their order
};

class MenuRepository {
 public:
  virtual ~MenuRepository() = default;
  // Categories by sort order, then by creation, each with all its items in
  // the same order.
  virtual std::vector<MenuCategory> list(const std::string& property_id) = 0;
  virtual std::optional<MenuCategory> find_category(const std::string& property_id, const std::string& id) = 0;
  virtual void create_category(const MenuCategory& category) = 0;
  // Writes the name, the flag and the sort order.
  virtual void update_category(const MenuCategory& category) = 0;
  // Removes the category together with its items; false when the property
  // holds no such category.
  virtual bool remove_category(const std::string& property_id, const std::string& id) = 0;
  virtual void place_categories(const std::string& property_id, const std::vector<Placement>& rows) = 0;

  // Throws Error{Conflict} when the category does not exist.
  virtual void create_item(const MenuItem& item) = 0;
  // Writes every field but the id and the category.
  virtual void update_item(const MenuItem& item) = 0;
  // False when the category holds no such item.
  virtual bool remove_item(const std::string& category_id, const std::string& id) = 0;
  virtual void place_items(const std::string& category_id, const std::vector<Placement>& rows) = 0;
};

}  // namespace brimhale::storage
