#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

class MediaRepository {
 public:
  virtual ~MediaRepository() = default;
  virtual void create(const MediaFile& file) = 0;
  virtual std::optional<MediaFile> find(const std::string& name) = 0;
  // Whether a record shows the file: an event type's cover, a gallery image
  // or a room type's image whose address ends in "/media/<name>" (so an
  // address made under an earlier public URL still counts).
  virtual bool is_named(const std::string& name) = 0;
  // Uploads recorded before `before` that no record shows, oldest first.
  virtual std::vector<std::string> unnamed_before(UnixTime before) = 0;
  // False when no such upload is recorded.
  virtual bool remove(const std::string& name) = 0;
};

}  // namespace brimhale::storage
