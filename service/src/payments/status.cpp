/*
 * Holds the fixed lists of payment statuses and refund moves and answers membership questions over
 * them. Each list lives in a function-local static, so returned references stay valid for the
 * whole run. Refund moves are a map from a status to the statuses staff may reach next. Both
 * next_refund_statuses and refund_may_move read that map, and or_list turns any such list into
 * refusal wording.
 */
#include "payments/status.hpp"

#include <algorithm>
#include <map>

namespace brimhale::payments {
namespace {

using List = std::vector<std::string_view>;
using Table = std::map<std::string_view, List>;

const Table& refund_moves() {
  static const Table table = {
      {kRequested, {kRefunded, kRejected}},
      {kRefunded, {}},
      {kRejected, {}},
  };
  return table;
}

}  // namespace

const List& payment_statuses() {
  static const List statuses = {kInitiated, kPending, kCompleted, kFailed, kReversed};
  return statuses;
}

bool is_payment_status(std::string_view status) {
  const auto& all = payment_statuses();
  return std::find(all.begin(), all.end(), status) != all.end();
}

bool is_unsettled(std::string_view status) {
  return status == kInitiated || status == kPending;
}

// An unknown status gets the shared empty list rather than an error, so refund_may_move simply
// answers false for it.
const List& next_refund_statuses(std::string_view status) {
  static const List none;
  const auto it = refund_moves().find(status);
  return it == refund_moves().end() ? none : it->second;
}

bool refund_may_move(std::string_view from, std::string_view to) {
  const auto& next = next_refund_statuses(from);
  return std::find(next.begin(), next.end(), to) != next.end();
}

std::string refund_move_refusal(std::string_view from, std::string_view to) {
  return "A refund in status \"" + std::string(from) + "\" cannot move to \"" + std::string(to) + "\".";
}

std::string or_list(const List& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    // Example: {a, b, c} builds "a", then ", b", then " or c". A single value gets no separator,
    // and an empty list gives an empty string.
    if (i > 0) out += i + 1 == values.size() ? " or " : ", ";
    out += values[i];
  }
  return out;
}

}  // namespace brimhale::payments
