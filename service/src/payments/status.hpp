#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimhale::payments {

// Payment statuses. A prompt is "initiated" until Daraja takes it, then
// "pending" until its result; a guest's manual report is "pending" until staff
// verify it. Only "completed" money counts towards a booking.
inline constexpr const char* kInitiated = "initiated";
inline constexpr const char* kPending = "pending";
inline constexpr const char* kCompleted = "completed";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kReversed = "reversed";

// Every payment status, in the order they are always listed. A payment
// moves from "initiated" to "pending" or "failed", and from "pending" to
// "completed" or "failed"; the storage's settle() moves it only from the
// status the caller read, so two callers never both move it.
const std::vector<std::string_view>& payment_statuses();
bool is_payment_status(std::string_view status);
// Still waiting for its outcome (a prompt's result, or staff's verification).
bool is_unsettled(std::string_view status);

// Refund statuses: "requested" moves to "completed" or "rejected", both final.
inline constexpr const char* kRequested = "requested";
inline constexpr const char* kRefunded = "completed";
inline constexpr const char* kRejected = "rejected";

// Where staff may move a refund in `status`, in order; empty for the final ones.
const std::vector<std::string_view>& next_refund_statuses(std::string_view status);
bool refund_may_move(std::string_view from, std::string_view to);
std::string refund_move_refusal(std::string_view from, std::string_view to);

// "a, b or c", as refusals list the allowed values.
std::string or_list(const std::vector<std::string_view>& values);

}  // namespace brimhale::payments
