#pragma once

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::menu {

// "/admin/menu-categories…": the categories of the restaurant menu and their items.
void add_menu_routes(http::Router& router, storage::Storage& storage);

}  // namespace brimhale::menu
