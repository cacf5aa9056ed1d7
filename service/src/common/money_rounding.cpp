#include "common/money_rounding.hpp"

namespace brimhale::common {

std::int64_t percentage_of(std::int64_t amount, std::int64_t pct) {
  // pct is in hundredths of a per cent, so the divisor is 100 * 100.
  return (amount * pct + 5'000) / 10'000;
}

std::int64_t whole_units_up(std::int64_t hundredths) {
  return hundredths <= 0 ? 0 : (hundredths + 99) / 100;
}

}  // namespace brimhale::common
