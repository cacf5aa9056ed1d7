#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "media/domain.hpp"
#include "storage/storage.hpp"

namespace brimhale::room_types {

// The rules of a property's room types, over one unit of work: slugs are
// unique per property, a type is deactivated but never removed, and a type
// has at most one cover image.

struct Page {
  std::vector<storage::RoomType> types;
  std::int64_t total = 0;
};

Page list_types(storage::Session& s, const std::string& property_id, std::int64_t offset, std::int64_t limit);
domain::Outcome<storage::RoomType> find_type(storage::Session& s, const std::string& property_id,
                                             const std::string& id);
// `type` names its property; it gets a fresh id.
domain::Outcome<storage::RoomType> create_type(storage::Session& s, storage::RoomType type);

using Edit = std::function<domain::Outcome<storage::RoomType>(storage::RoomType)>;
// Reads the type, applies `edit` and writes the result back.
domain::Outcome<storage::RoomType> change_type(storage::Session& s, const std::string& property_id,
                                               const std::string& id, const Edit& edit);
// Rooms, plans and bookings keep pointing at a type, so it only goes inactive.
domain::Outcome<storage::RoomType> deactivate_type(storage::Session& s, const std::string& property_id,
                                                   const std::string& id);

// `url` must be the address of an image uploaded to this property, under
// `media_base` (the service's public address). A new cover takes the flag
// from the type's other images.
domain::Outcome<storage::RoomTypeImage> add_image(storage::Session& s, const std::string& property_id,
                                                  const std::string& type_id, const std::string& url, bool is_cover,
                                                  const std::string& media_base);
domain::Outcome<storage::RoomType> set_image_cover(storage::Session& s, const std::string& property_id,
                                                   const std::string& type_id, const std::string& image_id,
                                                   bool is_cover);
// Releases the upload when no other record (another type's image, a gallery
// image, an event type's cover) shows the same address.
domain::Outcome<media::Removal> remove_image(storage::Session& s, const std::string& property_id,
                                             const std::string& type_id, const std::string& image_id);

}  // namespace brimhale::room_types
