/*
 * Turns stored offers, event types and gallery images into the JSON objects the admin API replies
 * with. Field names are camelCase, and absent optional text is written as JSON null.
 */
#include "content/json.hpp"

#include "http/json_fields.hpp"

namespace brimhale::content {
namespace {
http::Json text_or_null(const std::optional<std::string>& s) {
  return s ? http::Json(*s) : http::Json(nullptr);
}
}  // namespace

http::Json to_json(const storage::Offer& o) {
  return {{"id", o.id},
          {"title", o.title},
          {"description", o.description},
          {"discountType", o.discount_type},
          {"discountValue", http::from_hundredths(o.discount_value)},
          {"code", o.code},
          {"validFrom", text_or_null(o.valid_from)},
          {"validTo", text_or_null(o.valid_to)},
          {"isActive", o.is_active}};
}

http::Json to_json(const storage::EventType& t) {
  return {{"id", t.id},     {"title", t.title}, {"description", t.description}, {"capacity", t.capacity},
          {"slug", t.slug}, {"icon", t.icon},   {"imageUrl", t.image_url},      {"sortOrder", t.sort_order}};
}

http::Json to_json(const storage::GalleryImage& i) {
  return {{"id", i.id},
          {"category", i.category},
          {"imageUrl", i.image_url},
          {"caption", text_or_null(i.caption)},
          {"sortOrder", i.sort_order}};
}

}  // namespace brimhale::content
