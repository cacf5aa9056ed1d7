#pragma once

#include <cstdint>
#include <string>

#include "common/clock.hpp"
#include "mpesa/client.hpp"
#include "storage/storage.hpp"

namespace brimhale::payments {

// Prompts that waited longer than `timeout` seconds for their result are
// settled by asking M-Pesa how they ended; the question goes out between
// units of work, as a prompt does. The sweeper settles all of them, also
// those a restart left behind; the prompt and status calls settle the
// booking's own first, so a desk never waits for the sweeper.
int settle_overdue_prompts(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           std::int64_t timeout);
void settle_overdue_prompt(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           std::int64_t timeout, const std::string& booking_code);

}  // namespace brimhale::payments
