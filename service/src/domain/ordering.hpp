#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/refusal.hpp"
#include "storage/placement.hpp"

namespace brimhale::domain {

// The rule for reordering a list by the rows a request names.
//
// Callers send the rows they move with their new 0-based positions in the
// list as they see it, which may be a filtered part of the whole list (the
// gallery by category). So the positions are read as the named rows' order
// among themselves: the named rows share out the slots they hold now in the
// list as shown, in the order they ask for, and every row not named keeps its
// slot. A swap of two neighbours thus swaps them, in a filtered view too, and
// never collides with a row the caller did not see.
//
// The whole list then takes the places 0, 1, 2… in its new order, so rows
// that shared a stored place (older data, rows written elsewhere) or stood
// with gaps between them end up in distinct places, as shown.
//
// `current` is the whole list in its stored order. Refuses, before anything
// is written, a row named twice, two rows asking for one place, and (as not
// found) a row that is not in `current`. Answers the places to write: the
// rows whose place changes.
Outcome<std::vector<storage::Placement>> reorder(const std::vector<storage::Placement>& current,
                                                 const std::vector<storage::Placement>& asked,
                                                 const std::string& row_name);

// The rows whose place changes when a list in its order takes the places
// 0, 1, 2…; after a removal, so that positions read as they are shown.
std::vector<storage::Placement> renumbered(const std::vector<storage::Placement>& in_order);

// The place after the last row: new rows join the end of their list.
std::int64_t next_place(const std::vector<storage::Placement>& in_order);

// The placements of any list of records with `id` and `sort_order`.
template <class Record>
std::vector<storage::Placement> placements(const std::vector<Record>& rows) {
  std::vector<storage::Placement> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back({r.id, r.sort_order});
  return out;
}

}  // namespace brimhale::domain
