#pragma once

#include <cstdint>

#include "common/clock.hpp"
#include "http/router.hpp"
#include "media/domain.hpp"
#include "storage/storage.hpp"

namespace brimhale::media {

struct RouteDeps {
  storage::Storage& storage;
  Uploads uploads;
  std::int64_t upload_limit;   // bytes
  std::int64_t decode_memory;  // bytes, for every decode under way together
  const common::Clock& clock;
};

// "/admin/media/upload", and the uploaded files under "/media/{name}".
void add_media_routes(http::Router& router, const RouteDeps& deps);

// The answer to a removal of a record that showed an upload: removes the
// files the change freed (it has been kept) and answers the record's id.
http::Reply answer_removal(const Uploads& uploads, const domain::Outcome<Removal>& removal);

}  // namespace brimhale::media
