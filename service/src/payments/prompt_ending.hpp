#pragma once

#include <cstdint>
#include <string>

#include "common/clock.hpp"
#include "mpesa/client.hpp"
#include "storage/storage.hpp"

namespace brimhale::payments {

// Prompts that waited longer than `timeout` seconds for their result are
// settled by asking M-Pesa how they ended, again at every round while M-Pesa
// cannot say; the question goes out between units of work, as a prompt does. The sweeper settles all of them, also
// those a restart left behind; the prompt and status calls settle the
// booking's own first, so a desk never waits for the sweeper.
struct PromptTimes {
  std::int64_t timeout = 120;  // seconds a prompt waits for its result before M-Pesa is asked
  std::int64_t give_up = 900;  // seconds after it was sent that a prompt M-Pesa says nothing of is closed
};
int settle_overdue_prompts(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           const PromptTimes& times);
void settle_overdue_prompt(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           const PromptTimes& times, const std::string& booking_code);

}  // namespace brimhale::payments
