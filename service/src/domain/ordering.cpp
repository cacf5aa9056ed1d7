/*
 * Implements the place order shared by listed records. reorder moves named rows among the slots
 * they already hold. renumbered compacts places to 0, 1, 2… and returns only the rows whose place
 * changes. next_place gives the place after the last row.
 */
#include "domain/ordering.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace brimhale::domain {

Outcome<std::vector<storage::Placement>> reorder(const std::vector<storage::Placement>& current,
                                                 const std::vector<storage::Placement>& asked,
                                                 const std::string& row_name) {
  std::unordered_map<std::string, size_t> slot_of;
  for (size_t i = 0; i < current.size(); ++i) slot_of.emplace(current[i].id, i);

  std::set<std::string> ids;
  std::set<std::int64_t> wanted;
  std::vector<size_t> slots;
  for (const auto& row : asked) {
    if (!ids.insert(row.id).second) {
      return invalid("The list 'items' names the " + row_name + " \"" + row.id + "\" more than once.");
    }
    if (!wanted.insert(row.sort_order).second) {
      return invalid("Two entries of 'items' ask for the position " + std::to_string(row.sort_order) + ".");
    }
    const auto found = slot_of.find(row.id);
    if (found == slot_of.end()) return not_found("No " + row_name + " \"" + row.id + "\" is in this list.");
    slots.push_back(found->second);
  }

  // The named rows fill the slots they hold in the order shown, by the order
  // they ask for. Slots, not stored places: rows that share a place, or lists
  // with gaps, would otherwise swap nothing.
  auto by_wish = asked;
  // Example: rows A,B,C,D in slots 0 to 3 and items D:0, B:1 give sorted slots [1,3] and wishes
  // [D,B]. D fills slot 1 and B slot 3, giving A,D,C,B; the asked numbers only rank.
  std::stable_sort(by_wish.begin(), by_wish.end(),
                   [](const auto& a, const auto& b) { return a.sort_order < b.sort_order; });
  std::sort(slots.begin(), slots.end());
  auto in_order = current;
  for (size_t i = 0; i < by_wish.size(); ++i) in_order[slots[i]] = current[slot_of.at(by_wish[i].id)];
  return renumbered(in_order);
}

std::vector<storage::Placement> renumbered(const std::vector<storage::Placement>& in_order) {
  std::vector<storage::Placement> out;
  std::int64_t place = 0;
  for (const auto& row : in_order) {
    // Rows already at their index are left out, so callers write only what moved.
    if (row.sort_order != place) out.push_back({row.id, place});
    ++place;
  }
  return out;
}

std::int64_t next_place(const std::vector<storage::Placement>& in_order) {
  // Expects the list in place order and returns the last row's place plus one.
  return in_order.empty() ? 0 : in_order.back().sort_order + 1;
}

}  // namespace brimhale::domain
