/*
 * Keeps the staff status table as a static map from each status to the statuses it may move to,
 * and answers questions from it: whether a text is a status, which moves follow, whether one move
 * is allowed, and whether a status is final. expired is a key but never a target, so no staff move
 * reaches it.
 */
#include "bookings/status.hpp"

#include <algorithm>
#include <map>

namespace brimhale::bookings {
namespace {

using List = std::vector<std::string_view>;

const std::map<std::string_view, List>& transitions() {
  static const std::map<std::string_view, List> table = {
      {"pending_payment", {"confirmed", "cancelled"}},
      {"confirmed", {"checked_in", "cancelled", "no_show"}},
      {"checked_in", {"checked_out"}},
      {"checked_out", {}},
      {"cancelled", {}},
      {"no_show", {}},
      {"expired", {}},
  };
  return table;
}

}  // namespace

const List& all_statuses() {
  static const List statuses = {"pending_payment", "confirmed", "checked_in", "checked_out",
                                "cancelled",       "no_show",   "expired"};
  return statuses;
}

bool is_status(std::string_view status) {
  return transitions().contains(status);
}

const List& next_statuses(std::string_view status) {
  static const List none;
  const auto it = transitions().find(status);
  // Unknown text gets a shared empty list, so may_move from it is always false.
  return it == transitions().end() ? none : it->second;
}

bool may_move(std::string_view from, std::string_view to) {
  const auto& next = next_statuses(from);
  return std::find(next.begin(), next.end(), to) != next.end();
}

std::string move_refusal(std::string_view from, std::string_view to) {
  return "A booking in status \"" + std::string(from) + "\" cannot move to \"" + std::string(to) + "\".";
}

bool is_final(std::string_view status) {
  // The is_status check keeps unknown text from counting as final, even though it also has no next
  // statuses.
  return is_status(status) && next_statuses(status).empty();
}

}  // namespace brimhale::bookings
