/*
 * Declares the SQLite menu repository over a borrowed Connection that must outlive it. Category
 * methods take a property id, while item methods take only a category id.
 */
#pragma once

#include "storage/menu.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteMenu final : public MenuRepository {
 public:
  explicit SqliteMenu(Connection& db) : db_(db) {}
  std::vector<MenuCategory> list(const std::string& property_id) override;
  std::optional<MenuCategory> find_category(const std::string& property_id, const std::string& id) override;
  void create_category(const MenuCategory& category) override;
  void update_category(const MenuCategory& category) override;
  bool remove_category(const std::string& property_id, const std::string& id) override;
  void place_categories(const std::string& property_id, const std::vector<Placement>& rows) override;
  void create_item(const MenuItem& item) override;
  void update_item(const MenuItem& item) override;
  // Scoped by category id alone; the item's property is not checked here.
  bool remove_item(const std::string& category_id, const std::string& id) override;
  void place_items(const std::string& category_id, const std::vector<Placement>& rows) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
