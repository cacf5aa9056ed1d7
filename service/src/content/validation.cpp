/*
 * Reads and checks request JSON for offers, event types and gallery images, building storage
 * records or refusing at the first bad field. Field shapes, lengths and allowed values are checked
 * here with the http field readers. Rules that span fields or need stored data, such as a
 * percentage's upper bound or slug uniqueness, are left to the domain functions. apply_offer_body
 * serves both creation and change, while event types and gallery images are only read whole.
 */
#include "content/validation.hpp"

#include <array>
#include <string_view>

#include "common/slug.hpp"
#include "http/json_fields.hpp"

namespace brimhale::content {
namespace {

using http::Checked;
using http::Json;

// Matched exactly, so case matters: "Rooms" is refused.
constexpr std::array<std::string_view, 4> kGalleryCategories{"rooms", "dining", "events", "exterior"};
// One billion in hundredths; the lower bound passed with it is 0, leaving zero and the percentage
// cap to the domain rule.
constexpr std::int64_t kMaxDiscount = 1'000'000'000'00;  // hundredths
constexpr size_t kMaxTitle = 200;
constexpr size_t kMaxText = 5000;
constexpr size_t kMaxUrl = 2000;

bool is_gallery_category(const std::string& value) {
  for (const auto c : kGalleryCategories) {
    if (value == c) return true;
  }
  return false;
}

// Free text that may be empty.
Checked<std::string> text_or_empty(const Json& body, const char* key, size_t max_length) {
  auto text = http::optional_text(body, key, max_length);
  if (!text) return text.refusal();
  // Turns a missing value into an empty string, for fields stored as plain text rather than as
  // optional.
  return text->value_or("");
}

Checked<std::optional<std::string>> optional_date(const Json& body, const char* key) {
  // An entry that http::present does not count gives an empty date, which on a change clears the
  // stored one.
  if (!http::present(body, key)) return std::optional<std::string>();
  auto date = http::calendar_date(body, key);
  if (!date) return date.refusal();
  return std::optional<std::string>(*date);
}

}  // namespace

Checked<storage::Offer> apply_offer_body(const Json& body, storage::Offer offer, bool creating) {
  // On a change, a field that is sent at all (even as null) is read.
  const auto wanted = [&](const char* key) { return creating || body.contains(key); };
  if (wanted("title")) {
    auto title = http::required_text(body, "title", kMaxTitle);
    if (!title) return title.refusal();
    offer.title = *title;
  }
  if (wanted("description")) {
    auto description = text_or_empty(body, "description", kMaxText);
    if (!description) return description.refusal();
    offer.description = *description;
  }
  if (wanted("discountType")) {
    auto type = http::required_text(body, "discountType", 20);
    if (!type) return type.refusal();
    if (*type != "percentage" && *type != "fixed_amount") {
      return domain::invalid("The field 'discountType' must be \"percentage\" or \"fixed_amount\".");
    }
    offer.discount_type = *type;
  }
  if (wanted("discountValue")) {
    auto value = http::hundredths(body, "discountValue", 0, kMaxDiscount);
    if (!value) return value.refusal();
    offer.discount_value = *value;
  }
  if (wanted("code")) {
    auto code = text_or_empty(body, "code", 50);
    if (!code) return code.refusal();
    offer.code = *code;
  }
  for (const auto& [key, field] :
       {std::pair{"validFrom", &storage::Offer::valid_from}, {"validTo", &storage::Offer::valid_to}}) {
    if (!wanted(key)) continue;
    auto date = optional_date(body, key);
    if (!date) return date.refusal();
    offer.*field = *date;
  }
  // A new offer is active unless it says otherwise.
  if (creating ? http::present(body, "isActive") : body.contains("isActive")) {
    auto active = http::boolean(body, "isActive");
    if (!active) return active.refusal();
    offer.is_active = *active;
  }
  return offer;
}

Checked<storage::EventType> read_new_event_type(const Json& body) {
  storage::EventType type;
  auto title = http::required_text(body, "title", kMaxTitle);
  if (!title) return title.refusal();
  type.title = *title;
  // Each optional text field with its length limit and target member; a missing one is stored as
  // empty.
  const struct {
    const char* key;
    size_t max_length;
    std::string storage::EventType::*field;
  } texts[] = {{"description", kMaxText, &storage::EventType::description},
               {"capacity", 200, &storage::EventType::capacity},
               {"icon", 50, &storage::EventType::icon},
               {"imageUrl", kMaxUrl, &storage::EventType::image_url},
               {"slug", 100, &storage::EventType::slug}};
  for (const auto& t : texts) {
    auto text = text_or_empty(body, t.key, t.max_length);
    if (!text) return text.refusal();
    type.*t.field = *text;
  }
  // An empty slug skips the check so the domain can make one from the title.
  if (!type.slug.empty() && !common::is_slug(type.slug)) {
    return domain::invalid(
        "The field 'slug' must be lower-case letters and digits joined by single hyphens, like \"garden-weddings\","
        " or blank to make one from the title.");
  }
  if (http::present(body, "sortOrder")) {
    // Checked for range only; the value is dropped.
    auto place = http::whole_number(body, "sortOrder", 0, 1'000'000);
    if (!place) return place.refusal();
  }
  return type;
}

Checked<storage::GalleryImage> read_new_gallery_image(const Json& body) {
  storage::GalleryImage image;
  auto category = http::required_text(body, "category", 20);
  if (!category) return category.refusal();
  if (!is_gallery_category(*category)) {
    return domain::invalid("The field 'category' must be one of rooms, dining, events or exterior.");
  }
  image.category = *category;
  auto url = http::required_text(body, "imageUrl", kMaxUrl);
  if (!url) return url.refusal();
  image.image_url = *url;
  auto caption = http::optional_text(body, "caption", 500);
  if (!caption) return caption.refusal();
  // A missing caption stays an empty optional rather than an empty string, so the reply shows it
  // as null.
  image.caption = *caption;
  return image;
}

Checked<std::optional<std::string>> read_category_filter(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::optional<std::string>();
  if (!is_gallery_category(*value)) {
    return domain::invalid("The query parameter 'category' must be one of rooms, dining, events or exterior.");
  }
  return value;
}

}  // namespace brimhale::content
