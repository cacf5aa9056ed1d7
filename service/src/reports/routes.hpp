#pragma once

#include "http/router.hpp"
#include "storage/storage.hpp"

namespace brimhale::reports {

// "/admin/reports/occupancy" and "/admin/reports/revenue".
void add_report_routes(http::Router& router, storage::Storage& storage);

}  // namespace brimhale::reports
