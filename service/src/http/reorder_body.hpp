#pragma once

#include <vector>

#include "http/reply.hpp"
#include "storage/placement.hpp"

namespace brimhale::http {

// A reorder body: `items`, a non-empty list of objects with `id` and a
// 0-based `sortOrder`. Whether the rows exist is for the domain to check.
Checked<std::vector<storage::Placement>> read_reorder_items(const Json& body);

}  // namespace brimhale::http
