#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/request.hpp"

namespace brimhale::http {

// The boundary named by a multipart/form-data Content-Type; nullopt for any
// other type.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// The parts of a multipart/form-data body, their contents viewing `body`;
// nullopt when it is malformed.
std::optional<std::vector<FormFile>> parse_multipart(std::string_view body, std::string_view boundary);

}  // namespace brimhale::http
