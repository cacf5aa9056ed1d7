/*
 * Turns the transfer limits into times. package_time sizes a package transfer's whole allowance
 * from its length and the rate. TransferDeadline measures steady-clock time from its construction
 * against an allowance that allow can replace, and gives the failure text once that allowance is
 * used up.
 */
#include "updater/limits.hpp"

#include <algorithm>

namespace brimhale::updater {
namespace {

std::string duration_text(std::chrono::milliseconds time) {
  // Whole seconds print as seconds: 30000 ms gives "30 s" and 1500 ms gives "1500 ms".
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

}  // namespace

std::chrono::milliseconds package_time(const TransferLimits& limits, std::optional<std::uint64_t> announced) {
  const std::uint64_t bytes = announced.value_or(limits.package_bytes);
  // A rate of 0 is treated as 1, so the division never divides by zero.
  const std::uint64_t rate = std::max<std::uint64_t>(1, limits.package_rate);
  // Rounded up, without the product overflowing.
  const std::uint64_t millis = bytes / rate * 1000 + ((bytes % rate) * 1000 + rate - 1) / rate;
  return std::max(limits.package_time_floor, std::chrono::milliseconds(millis));
}

TransferDeadline::TransferDeadline(std::chrono::milliseconds allowed, std::string what)
    : start_(std::chrono::steady_clock::now()), allowed_(allowed), what_(std::move(what)) {}

// start_ is kept, so a new allowance still counts from construction.
void TransferDeadline::allow(std::chrono::milliseconds allowed, std::string what) {
  allowed_ = allowed;
  what_ = std::move(what);
}

std::optional<std::string> TransferDeadline::passed() const {
  // Time is up once the elapsed time reaches allowed_, not only when it goes past it.
  if (std::chrono::steady_clock::now() - start_ < allowed_) return std::nullopt;
  return "the update server did not send " + what_ + " within " + duration_text(allowed_);
}

}  // namespace brimhale::updater
