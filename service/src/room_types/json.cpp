#include "room_types/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::room_types {
namespace {
http::Json text_or_null(const std::optional<std::string>& s) {
  return s ? http::Json(*s) : http::Json(nullptr);
}
}  // namespace

http::Json to_json(const storage::RoomTypeImage& image) {
  return {{"id", image.id}, {"url", image.url}, {"isCover", image.is_cover}};
}

http::Json to_json(const storage::RoomType& t) {
  auto images = http::Json::array();
  for (const auto& image : t.images) images.push_back(to_json(image));
  http::Json attributes = nullptr;
  if (t.attributes) attributes = {{"tagline", t.attributes->tagline}, {"amenities", t.attributes->amenities}};
  return {{"id", t.id},
          {"slug", t.slug},
          {"name", t.name},
          {"description", text_or_null(t.description)},
          {"bedType", text_or_null(t.bed_type)},
          {"bedConfiguration", text_or_null(t.bed_configuration)},
          {"maxAdults", t.max_adults},
          {"maxChildren", t.max_children},
          {"totalUnits", t.total_units},
          {"basePrice", http::from_hundredths(t.base_price)},
          {"currency", t.currency},
          {"isActive", t.is_active},
          {"attributes", attributes},
          {"images", images}};
}

}  // namespace brimhale::room_types
