#pragma once

#include "http/reply.hpp"
#include "storage/event_types.hpp"
#include "storage/gallery.hpp"
#include "storage/offers.hpp"

namespace brimhale::content {

http::Json to_json(const storage::Offer& offer);
http::Json to_json(const storage::EventType& type);
// `caption` is null when the image has none.
http::Json to_json(const storage::GalleryImage& image);

}  // namespace brimhale::content
