#pragma once

#include "http/router.hpp"
#include "reports/domain.hpp"

namespace brimhale::reports {

// The query's `from` and `to`: both required and real dates, `to` not before
// `from`, at most 366 nights.
http::Checked<Range> read_range(const http::Context& ctx);

}  // namespace brimhale::reports
