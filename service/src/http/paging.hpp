#pragma once

#include <cstdint>

#include "http/router.hpp"

namespace brimhale::http {

// The `page` (from 1) and `pageSize` query parameters of a paged list.
struct Paging {
  std::int64_t page = 1;
  std::int64_t page_size = 20;
  std::int64_t offset() const { return (page - 1) * page_size; }
  // The list's `meta`.
  Json meta(std::int64_t total) const;
};

inline constexpr std::int64_t kMaxPageSize = 100;

Checked<Paging> read_paging(const Context& ctx);

}  // namespace brimhale::http
