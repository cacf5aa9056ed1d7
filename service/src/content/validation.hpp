#pragma once

#include <optional>
#include <string>

#include "http/reply.hpp"
#include "storage/event_types.hpp"
#include "storage/gallery.hpp"
#include "storage/offers.hpp"

namespace brimhale::content {

// Applies an offer body to `offer`. On creation `title`, `discountType` and
// `discountValue` must be there; on a change only the fields sent are read.
// Whether the value suits its type is a domain rule, checked afterwards.
http::Checked<storage::Offer> apply_offer_body(const http::Json& body, storage::Offer offer, bool creating);
// A new event type's fields; a blank slug is left empty for the domain to make.
// `sortOrder` is read but new types always join the end of the list.
http::Checked<storage::EventType> read_new_event_type(const http::Json& body);
http::Checked<storage::GalleryImage> read_new_gallery_image(const http::Json& body);
// The gallery's `category` query parameter: absent or empty for every category.
http::Checked<std::optional<std::string>> read_category_filter(const std::optional<std::string>& value);

}  // namespace brimhale::content
