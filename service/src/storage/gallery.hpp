#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/placement.hpp"

namespace brimhale::storage {

// What a property shows guests: its gallery. Every call names the property,
// so a record of another property is simply not found.

struct GalleryImage {
  std::string id;
  std::string property_id;
  std::string category;
  std::string image_url;
  std::optional<std::string> caption;
  std::int64_t sort_order = 0;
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

}  // namespace brimhale::storage
