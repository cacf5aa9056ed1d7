/*
 * Declares four final SQLite-backed repositories: offers, event types, gallery images and menus.
 * Each holds a borrowed Connection that must outlive it and may serve the other repositories as
 * well. Lookups return optional values, removals return a bool, and the place methods take a whole
 * vector of Placement rows at once. Menu items are addressed by category id rather than by
 * property id.
 */
#pragma once

#include "storage/content.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteOffers final : public OfferRepository {
 public:
  // Only stores the reference; nothing is prepared at construction.
  explicit SqliteOffers(Connection& db) : db_(db) {}
  std::vector<Offer> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) override;
  std::int64_t count(const std::string& property_id) override;
  std::optional<Offer> find(const std::string& property_id, const std::string& id) override;
  std::optional<std::string> find_code(const std::string& property_id, const std::string& code) override;
  void create(const Offer& offer) override;
  void update(const Offer& offer) override;
  bool remove(const std::string& property_id, const std::string& id) override;

 private:
  // Borrowed connection; as a reference member it also leaves the class without copy assignment.
  Connection& db_;
};

class SqliteEventTypes final : public EventTypeRepository {
 public:
  explicit SqliteEventTypes(Connection& db) : db_(db) {}
  std::vector<EventType> list(const std::string& property_id) override;
  std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) override;
  void create(const EventType& type) override;
  bool remove(const std::string& property_id, const std::string& id) override;
  // The property id is passed alongside the rows instead of being carried inside each Placement.
  void place(const std::string& property_id, const std::vector<Placement>& rows) override;

 private:
  Connection& db_;
};

class SqliteGallery final : public GalleryRepository {
 public:
  explicit SqliteGallery(Connection& db) : db_(db) {}
  // category arrives as an optional, so absence is a distinct case from any text value.
  std::vector<GalleryImage> list(const std::string& property_id, const std::optional<std::string>& category) override;
  void create(const GalleryImage& image) override;
  bool remove(const std::string& property_id, const std::string& id) override;
  void place(const std::string& property_id, const std::vector<Placement>& rows) override;

 private:
  Connection& db_;
};

class SqliteMenu final : public MenuRepository {
 public:
  explicit SqliteMenu(Connection& db) : db_(db) {}
  std::vector<MenuCategory> list(const std::string& property_id) override;
  std::optional<MenuCategory> find_category(const std::string& property_id, const std::string& id) override;
  void create_category(const MenuCategory& category) override;
  void update_category(const MenuCategory& category) override;
  bool remove_category(const std::string& property_id, const std::string& id) override;
  // Categories are reordered by property and items by category, each as a whole vector of rows.
  void place_categories(const std::string& property_id, const std::vector<Placement>& rows) override;
  void create_item(const MenuItem& item) override;
  void update_item(const MenuItem& item) override;
  // Item removal is keyed by category id, not by property id.
  bool remove_item(const std::string& category_id, const std::string& id) override;
  void place_items(const std::string& category_id, const std::vector<Placement>& rows) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
