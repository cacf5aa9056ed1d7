/*
 * Streams room types and their images as JSON objects through a JsonWriter, writing member keys in
 * ascending order. A type's images are written by the image overload inside its 'images' array.
 */
#include "room_types/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::room_types {

// Keys in ascending order, as these answers have always had them.

void write_json(http::JsonWriter& w, const storage::RoomTypeImage& image) {
  w.begin_object().member("id", image.id).member("isCover", image.is_cover).member("url", image.url).end_object();
}

void write_json(http::JsonWriter& w, const storage::RoomType& t) {
  w.begin_object().key("attributes");
  // Absent attributes are written as null rather than an empty object, so clients can tell them
  // from an empty tagline and amenity list.
  if (t.attributes) {
    w.begin_object().key("amenities").begin_array();
    for (const auto& a : t.attributes->amenities) w.value(a);
    w.end_array().member("tagline", t.attributes->tagline).end_object();
  } else {
    w.null();
  }
  // The price is held in hundredths and converted by write_hundredths as it is written.
  http::write_hundredths(w.key("basePrice"), t.base_price);
  w.member("bedConfiguration", t.bed_configuration)
      .member("bedType", t.bed_type)
      .member("currency", t.currency)
      .member("description", t.description)
      .member("id", t.id)
      .key("images")
      .begin_array();
  for (const auto& image : t.images) write_json(w, image);
  w.end_array()
      .member("isActive", t.is_active)
      .member("maxAdults", t.max_adults)
      .member("maxChildren", t.max_children)
      .member("name", t.name)
      .member("slug", t.slug)
      .member("totalUnits", t.total_units)
      .end_object();
}

}  // namespace brimhale::room_types
