#include "domain/ordering.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace brimhale::domain {

Outcome<std::vector<storage::Placement>> reorder(const std::vector<storage::Placement>& current,
                                                 const std::vector<storage::Placement>& asked,
                                                 const std::string& row_name) {
  std::unordered_map<std::string, std::int64_t> place_of;
  for (const auto& row : current) place_of.emplace(row.id, row.sort_order);

  std::set<std::string> ids;
  std::set<std::int64_t> wanted;
  std::vector<std::int64_t> held;
  for (const auto& row : asked) {
    if (!ids.insert(row.id).second) {
      return invalid("The list 'items' names the " + row_name + " \"" + row.id + "\" more than once.");
    }
    if (!wanted.insert(row.sort_order).second) {
      return invalid("Two entries of 'items' ask for the position " + std::to_string(row.sort_order) + ".");
    }
    const auto found = place_of.find(row.id);
    if (found == place_of.end()) return not_found("No " + row_name + " \"" + row.id + "\" is in this list.");
    held.push_back(found->second);
  }

  auto by_wish = asked;
  std::stable_sort(by_wish.begin(), by_wish.end(),
                   [](const auto& a, const auto& b) { return a.sort_order < b.sort_order; });
  std::sort(held.begin(), held.end());
  for (size_t i = 0; i < by_wish.size(); ++i) by_wish[i].sort_order = held[i];
  return by_wish;
}

std::vector<storage::Placement> renumbered(const std::vector<storage::Placement>& in_order) {
  std::vector<storage::Placement> out;
  std::int64_t place = 0;
  for (const auto& row : in_order) {
    if (row.sort_order != place) out.push_back({row.id, place});
    ++place;
  }
  return out;
}

std::int64_t next_place(const std::vector<storage::Placement>& in_order) {
  return in_order.empty() ? 0 : in_order.back().sort_order + 1;
}

}  // namespace brimhale::domain
