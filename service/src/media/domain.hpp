#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "storage/storage.hpp"

namespace brimhale::media {

// The public address of a stored file: `<base>/media/<name>`.
std::string media_url(const std::string& base, const std::string& name);
// Whether `url` is an address this service handed out for an upload to this
// property; only those may be shown on its records.
bool is_uploaded_to(storage::Session& s, const std::string& property_id, const std::string& base,
                    const std::string& url);

// Removes uploaded files that have no record and are older than an hour:
// an upload cut off between writing the file and recording it. Younger ones
// may belong to an upload still under way in another process. Returns how
// many were removed.
int sweep_orphaned_uploads(storage::Storage& storage, const std::filesystem::path& folder);

}  // namespace brimhale::media
