#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// What a property shows guests: offers, event types, the gallery and the
// restaurant menu. Every call names the property (menu items through their
// category, which the caller has found in the property first), so a record of
// another property is simply not found.

// One row's place in an ordered list.
struct Placement {
  std::string id;
  std::int64_t sort_order = 0;
};

struct Offer {
  std::string id;
  std::string property_id;
  std::string title;
  std::string description;
  std::string discount_type;              // "percentage" or "fixed_amount"
  std::int64_t discount_value = 0;        // hundredths of a per cent or of the currency
  std::string code;                       // empty: nothing to redeem
  std::optional<std::string> valid_from;  // YYYY-MM-DD
  std::optional<std::string> valid_to;
  bool is_active = true;
};

struct EventType {
  std::string id;
  std::string property_id;
  std::string title;
  std::string description;
  std::string capacity;
  std::string slug;
  std::string icon;
  std::string image_url;  // empty: no cover
  std::int64_t sort_order = 0;
};

struct GalleryImage {
  std::string id;
  std::string property_id;
  std::string category;
  std::string image_url;
  std::optional<std::string> caption;
  std::int64_t sort_order = 0;
};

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

class OfferRepository {
 public:
  virtual ~OfferRepository() = default;
  // In the order they were created.
  virtual std::vector<Offer> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) = 0;
  virtual std::int64_t count(const std::string& property_id) = 0;
  virtual std::optional<Offer> find(const std::string& property_id, const std::string& id) = 0;
  // The id of the offer holding `code`, compared without regard to (ASCII)
  // letter case; an empty code is never held.
  virtual std::optional<std::string> find_code(const std::string& property_id, const std::string& code) = 0;
  // Throws Error{Conflict} when a non-empty code is taken, letter case aside.
  virtual void create(const Offer& offer) = 0;
  // Writes every field but the id and the property; same conflict as create.
  virtual void update(const Offer& offer) = 0;
  // False when the property holds no such offer.
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
};

class EventTypeRepository {
 public:
  virtual ~EventTypeRepository() = default;
  // By sort order, then by creation.
  virtual std::vector<EventType> list(const std::string& property_id) = 0;
  // The id of the type that holds `slug` (compared exactly), if any.
  virtual std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) = 0;
  // Throws Error{Conflict} when the slug is taken in the property.
  virtual void create(const EventType& type) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
  // Sets the sort order of each named row of the property; others are untouched.
  virtual void place(const std::string& property_id, const std::vector<Placement>& rows) = 0;
};

class GalleryRepository {
 public:
  virtual ~GalleryRepository() = default;
  // By sort order, then by creation; only `category`'s images when given.
  virtual std::vector<GalleryImage> list(const std::string& property_id,
                                         const std::optional<std::string>& category) = 0;
  virtual void create(const GalleryImage& image) = 0;
  virtual bool remove(const std::string& property_id, const std::string& id) = 0;
  virtual void place(const std::string& property_id, const std::vector<Placement>& rows) = 0;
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
