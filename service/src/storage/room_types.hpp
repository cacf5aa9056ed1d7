#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::storage {

// The property's room types. Every call names the property, so a record of
// another property is simply not found.

struct RoomTypeImage {
  std::string id;
  std::string room_type_id;
  std::string url;
  bool is_cover = false;
};

struct RoomTypeAttributes {
  std::string tagline;
  std::vector<std::string> amenities;
};

struct RoomType {
  std::string id;
  std::string property_id;
  std::string slug;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> bed_type;
  std::optional<std::string> bed_configuration;
  std::int64_t max_adults = 1;
  std::int64_t max_children = 0;
  std::int64_t total_units = 1;
  std::int64_t base_price = 0;  // hundredths of `currency`
  std::string currency;         // the property's; read only
  bool is_active = true;
  std::optional<RoomTypeAttributes> attributes;
  std::vector<RoomTypeImage> images;  // read only, in the order they were added
};

class RoomTypeRepository {
 public:
  virtual ~RoomTypeRepository() = default;
  // In the order they were created, each with its images.
  virtual std::vector<RoomType> list(const std::string& property_id, std::int64_t offset, std::int64_t limit) = 0;
  virtual std::int64_t count(const std::string& property_id) = 0;
  virtual std::optional<RoomType> find(const std::string& property_id, const std::string& id) = 0;
  // The id of the type that holds `slug` (compared exactly), if any.
  virtual std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) = 0;
  // Throws Error{Conflict} when the slug is taken in the property.
  virtual void create(const RoomType& type) = 0;
  // Writes every field but the id, the property, the currency and the images.
  virtual void update(const RoomType& type) = 0;

  virtual void add_image(const RoomTypeImage& image) = 0;
  // False when the type holds no such image.
  virtual bool set_cover(const std::string& room_type_id, const std::string& image_id, bool is_cover) = 0;
  virtual void clear_covers(const std::string& room_type_id) = 0;
  virtual bool remove_image(const std::string& room_type_id, const std::string& image_id) = 0;
};

}  // namespace brimhale::storage
