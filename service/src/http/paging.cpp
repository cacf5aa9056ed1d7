/*
 * Reads the page and pageSize query parameters into a Paging. Defaults stay when a parameter is
 * absent or empty, and any value that is not a whole number in range is refused.
 */
#include "http/paging.hpp"

#include <charconv>

namespace brimhale::http {
namespace {

std::optional<std::int64_t> positive(const std::string& text) {
  std::int64_t v = 0;
  const auto* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars must consume the whole text, so "12a", "+3" and " 5" are refused, as is 0.
  if (ec != std::errc() || p != end || v < 1) return std::nullopt;
  return v;
}

}  // namespace

Json Paging::meta(std::int64_t total) const {
  return {{"total", total}, {"page", page}, {"pageSize", page_size}};
}

Checked<Paging> read_paging(const Context& ctx) {
  Paging p;
  if (const auto page = ctx.query("page"); page && !page->empty()) {
    const auto v = positive(*page);
    // Far beyond any list; keeps the offset from overflowing.
    if (!v || *v > 1'000'000) return domain::invalid("The query parameter 'page' must be a whole number from 1.");
    // With this cap and pageSize at most 100, the offset stays below 100,000,000. For example,
    // page 3 with pageSize 20 gives offset 40.
    p.page = *v;
  }
  if (const auto size = ctx.query("pageSize"); size && !size->empty()) {
    const auto v = positive(*size);
    if (!v || *v > kMaxPageSize) {
      return domain::invalid("The query parameter 'pageSize' must be a whole number from 1 to " +
                             std::to_string(kMaxPageSize) + ".");
    }
    p.page_size = *v;
  }
  return p;
}

}  // namespace brimhale::http
