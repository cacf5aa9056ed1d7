/*
 * Checks a room-type JSON body and applies it to a RoomType. On create every field is read, so
 * required ones must be present. On a change only keys present in the body are read, and the rest
 * keep the type's current values. Each field is checked for form and range, and the first failure
 * is returned as the refusal, so nothing is written. is_slug, the slug form rule, is also exposed
 * outside this file.
 */
#include "room_types/validation.hpp"

#include <array>
#include <string_view>

#include "http/json_fields.hpp"

namespace brimhale::room_types {
namespace {

using http::Checked;
using http::Json;

// The only accepted bedType values; the comparison is exact, so case matters.
constexpr std::array<std::string_view, 6> kBedTypes{"single", "twin", "double", "queen", "king", "bunk"};
constexpr size_t kMaxAmenities = 50;
// Counts far above any real room, so that nothing downstream overflows.
constexpr std::int64_t kMaxGuests = 1000;
constexpr std::int64_t kMaxUnits = 100000;
// 1'000'000'000'00 hundredths is a top price of 1,000,000,000.00.
constexpr std::int64_t kMaxPrice = 1'000'000'000'00;  // hundredths

Checked<std::optional<std::string>> bed_type(const Json& body) {
  auto value = http::optional_text(body, "bedType", 20);
  // A refusal, or no text at all, passes through without the list check.
  if (!value || !*value) return value;
  for (const auto b : kBedTypes) {
    if (**value == b) return value;
  }
  return domain::invalid("The field 'bedType' must be one of single, twin, double, queen, king or bunk.");
}

Checked<std::optional<storage::RoomTypeAttributes>> attributes(const Json& body) {
  using Out = std::optional<storage::RoomTypeAttributes>;
  // When present finds no value, the result is an empty optional, and apply_body writes it,
  // clearing any stored attributes.
  if (!http::present(body, "attributes")) return Out();
  const auto& a = body.at("attributes");
  if (!a.is_object())
    return domain::invalid("The field 'attributes' must be an object with 'tagline' and 'amenities'.");
  storage::RoomTypeAttributes out;
  auto tagline = http::optional_text(a, "tagline", 200, "The field 'attributes.tagline'");
  if (!tagline) return tagline.refusal();
  // A missing tagline is stored as an empty string, not as absence.
  out.tagline = tagline->value_or("");
  if (http::present(a, "amenities")) {
    const auto& list = a.at("amenities");
    if (!list.is_array()) return domain::invalid("The field 'attributes.amenities' must be a list of texts.");
    if (list.size() > kMaxAmenities) {
      return domain::invalid("The field 'attributes.amenities' may hold at most " + std::to_string(kMaxAmenities) +
                             " amenities.");
    }
    for (size_t i = 0; i < list.size(); ++i) {
      // Each item is wrapped in a one-key object so that required_text can check it with a message
      // naming its position counted from 1.
      const Json item{{"amenity", list[i]}};
      auto amenity =
          http::required_text(item, "amenity", 100, "Amenity " + std::to_string(i + 1) + " of 'attributes.amenities'");
      if (!amenity) return amenity.refusal();
      out.amenities.push_back(*amenity);
    }
  }
  return Out(std::move(out));
}

}  // namespace

bool is_slug(const std::string& text) {
  // Edge hyphens are refused here and the loop refuses the rest: "deluxe-room" passes,
  // "deluxe--room" fails at the second hyphen because previous is '-', and "Deluxe" fails on the
  // capital.
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  char previous = 0;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '-' && previous != '-');
    if (!ok) return false;
    previous = c;
  }
  return true;
}

Checked<storage::RoomType> apply_body(const Json& body, storage::RoomType type, bool creating) {
  // On a change, a field that is sent at all (even as null) is read.
  const auto wanted = [&](const char* key) { return creating || body.contains(key); };

  // Only the slug's form is checked here; whether another type of the property holds it is checked
  // by the domain on write.
  if (wanted("slug")) {
    auto slug = http::required_text(body, "slug", 100);
    if (!slug) return slug.refusal();
    if (!is_slug(*slug)) {
      return domain::invalid(
          "The field 'slug' must be lower-case letters and digits joined by single hyphens, like \"deluxe-room\".");
    }
    type.slug = *slug;
  }
  if (wanted("name")) {
    auto name = http::required_text(body, "name", 200);
    if (!name) return name.refusal();
    type.name = *name;
  }
  // description and bedConfiguration use optional_text and may be cleared, while slug and name use
  // required_text and may not.
  if (wanted("description")) {
    auto description = http::optional_text(body, "description", 5000);
    if (!description) return description.refusal();
    type.description = *description;
  }
  if (wanted("bedType")) {
    auto bed = bed_type(body);
    if (!bed) return bed.refusal();
    type.bed_type = *bed;
  }
  if (wanted("bedConfiguration")) {
    auto configuration = http::optional_text(body, "bedConfiguration", 200);
    if (!configuration) return configuration.refusal();
    type.bed_configuration = *configuration;
  }
  const struct {
    const char* key;
    std::int64_t min;
    std::int64_t max;
    // Member pointer so one loop reads all three counts; maxChildren is the only one whose lower
    // bound is 0.
    std::int64_t storage::RoomType::*field;
  } counts[] = {{"maxAdults", 1, kMaxGuests, &storage::RoomType::max_adults},
                {"maxChildren", 0, kMaxGuests, &storage::RoomType::max_children},
                {"totalUnits", 1, kMaxUnits, &storage::RoomType::total_units}};
  for (const auto& c : counts) {
    if (!wanted(c.key)) continue;
    // whole_number gets each count's bounds from the table above.
    auto value = http::whole_number(body, c.key, c.min, c.max);
    if (!value) return value.refusal();
    type.*c.field = *value;
  }
  if (wanted("basePrice")) {
    auto price = http::hundredths(body, "basePrice", 0, kMaxPrice);
    if (!price) return price.refusal();
    type.base_price = *price;
  }
  if (wanted("attributes")) {
    auto attrs = attributes(body);
    if (!attrs) return attrs.refusal();
    type.attributes = *attrs;
  }
  // isActive is read only on a change, so a created type keeps the is_active of the RoomType it
  // was built from; a PATCH can reactivate a type after DELETE.
  if (!creating && body.contains("isActive")) {
    auto active = http::boolean(body, "isActive");
    if (!active) return active.refusal();
    type.is_active = *active;
  }
  return type;
}

}  // namespace brimhale::room_types
