#pragma once

#include "http/reply.hpp"
#include "storage/menu.hpp"

namespace brimhale::menu {

// Apply a body to a category or an item. On creation the name (and an item's
// price) must be there; on a change only the fields sent are read. A sent
// `sortOrder` is checked, but new rows always join the end of their list and
// places change only by reordering.
http::Checked<storage::MenuCategory> apply_category_body(const http::Json& body, storage::MenuCategory category,
                                                         bool creating);
http::Checked<storage::MenuItem> apply_item_body(const http::Json& body, storage::MenuItem item, bool creating);

}  // namespace brimhale::menu
