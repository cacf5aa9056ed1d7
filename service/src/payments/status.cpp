#include "payments/status.hpp"

#include <algorithm>
#include <map>

namespace brimhale::payments {
namespace {

using List = std::vector<std::string_view>;
using Table = std::map<std::string_view, List>;

const Table& payment_moves() {
  static const Table table = {
      {kInitiated, {kPending, kFailed}},
      {kPending, {kCompleted, kFailed}},
      {kCompleted, {kReversed}},
      {kFailed, {}},
      {kReversed, {}},
  };
  return table;
}

const Table& refund_moves() {
  static const Table table = {
      {kRequested, {kRefunded, kRejected}},
      {kRefunded, {}},
      {kRejected, {}},
  };
  return table;
}

const List& next_in(const Table& table, std::string_view status) {
  static const List none;
  const auto it = table.find(status);
  return it == table.end() ? none : it->second;
}

bool may_move_in(const Table& table, std::string_view from, std::string_view to) {
  const auto& next = next_in(table, from);
  return std::find(next.begin(), next.end(), to) != next.end();
}

}  // namespace

const List& payment_statuses() {
  static const List statuses = {kInitiated, kPending, kCompleted, kFailed, kReversed};
  return statuses;
}

bool is_payment_status(std::string_view status) {
  return payment_moves().contains(status);
}

bool payment_may_move(std::string_view from, std::string_view to) {
  return may_move_in(payment_moves(), from, to);
}

bool is_unsettled(std::string_view status) {
  return status == kInitiated || status == kPending;
}

const List& refund_statuses() {
  static const List statuses = {kRequested, kRefunded, kRejected};
  return statuses;
}

const List& next_refund_statuses(std::string_view status) {
  return next_in(refund_moves(), status);
}

bool refund_may_move(std::string_view from, std::string_view to) {
  return may_move_in(refund_moves(), from, to);
}

std::string refund_move_refusal(std::string_view from, std::string_view to) {
  return "A refund in status \"" + std::string(from) + "\" cannot move to \"" + std::string(to) + "\".";
}

std::string or_list(const List& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += i + 1 == values.size() ? " or " : ", ";
    out += values[i];
  }
  return out;
}

}  // namespace brimhale::payments
