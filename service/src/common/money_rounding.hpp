#pragma once

#include <cstdint>

namespace brimhale::common {

// Money is kept in hundredths; these round it the one way the service does.

// `pct` of `amount`, with `pct` in hundredths of a per cent; half a hundredth
// rounds up.
std::int64_t percentage_of(std::int64_t amount, std::int64_t pct);

// Whole units (shillings) for an amount in hundredths, a part of a unit
// counted as a whole one: an STK prompt takes no cents, and asking for less
// would leave the guest owing.
std::int64_t whole_units_up(std::int64_t hundredths);

}  // namespace brimhale::common
