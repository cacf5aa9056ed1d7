#pragma once

#include <string>
#include <vector>

#include "storage/storage.hpp"

namespace brimhale::testing {

// The booking whose `amount_paid` is not exactly its completed payments less
// their completed refunds, one line each ("<code>: paid X, ledger Y"), over
// every booking of every property, read through the repositories alone.
std::vector<std::string> ledger_mismatches(storage::Session& s);

}  // namespace brimhale::testing
