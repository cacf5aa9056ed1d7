#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::media {

struct RouteDeps {
  storage::Storage& storage;
  std::filesystem::path folder;  // where uploads are kept
  std::int64_t upload_limit;     // bytes
  std::string media_base;        // the service's public address
};

// "/admin/media/upload", and the uploaded files under "/media/{name}".
void add_media_routes(http::Router& router, const RouteDeps& deps);

}  // namespace brimhale::media
