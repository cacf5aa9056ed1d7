#pragma once

#include <chrono>
#include <cstdint>

namespace brimhale::common {

// The time as the service sees it. Handed to everything that reads the time
// or waits, so tests can set it instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  // Unix seconds.
  virtual std::int64_t now() const = 0;
  // Blocks the calling request for `delay`.
  virtual void sleep_for(std::chrono::milliseconds delay) const = 0;
};

// The machine's clock; what every shipped build uses.
class SystemClock final : public Clock {
 public:
  std::int64_t now() const override;
  void sleep_for(std::chrono::milliseconds delay) const override;
};

// One shared SystemClock.
const Clock& system_clock();

}  // namespace brimhale::common
