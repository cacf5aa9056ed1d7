#pragma once

#include "http/reply.hpp"
#include "storage/menu.hpp"

namespace brimhale::menu {

http::Json to_json(const storage::MenuItem& item);
// With its items.
http::Json to_json(const storage::MenuCategory& category);

}  // namespace brimhale::menu
