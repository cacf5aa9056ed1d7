#pragma once

#include "http/reply.hpp"
#include "storage/content.hpp"

namespace brimhale::content {

http::Json to_json(const storage::Offer& offer);
http::Json to_json(const storage::EventType& type);
// `caption` is null when the image has none.
http::Json to_json(const storage::GalleryImage& image);

}  // namespace brimhale::content
