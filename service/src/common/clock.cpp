/*
 * Reads and waits on the machine's real clock behind the Clock interface.
 */
#include "common/clock.hpp"

#include <thread>

namespace brimhale::common {

std::int64_t SystemClock::now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_for(std::chrono::milliseconds delay) const {
  std::this_thread::sleep_for(delay);
}

const Clock& system_clock() {
  // Built once, on the first call, and shared by every caller.
  static const SystemClock clock;
  return clock;
}

}  // namespace brimhale::common
