#pragma once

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

}  // namespace brimhale::media
