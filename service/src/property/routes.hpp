#pragma once

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::property {

// "/admin/property": everyone reads the property's details; admins and the
// superadmin change them.
void add_property_routes(http::Router& router, storage::Storage& storage);

}  // namespace brimhale::property
