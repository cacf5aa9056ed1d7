/*
 * Settles prompts that waited past their timeout by asking M-Pesa how they ended. A round first
 * reads the overdue prompts in a read-only query. For each prompt it then asks M-Pesa outside any
 * unit of work, and only then opens a change to apply the answer through settle_by_query, so a
 * slow answer never holds a unit of work open.
 */
#include "payments/prompt_ending.hpp"

#include "payments/domain.hpp"

namespace brimhale::payments {
namespace {

// A prompt with no checkout id cannot be queried, so an "unasked" answer is built and
// settle_by_query still applies its give-up rule to it.
void settle(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock, const PromptTimes& times,
            const storage::Payment& prompt) {
  const auto answer = prompt.checkout_request_id ? mpesa.stk_query(*prompt.checkout_request_id)
                                                 : mpesa::StkQueryAnswer::unasked("the prompt has no checkout id");
  // The time is read after M-Pesa has answered, so give_up is measured against the moment of
  // settling.
  storage.change([&](storage::Session& s) { settle_by_query(s, prompt, answer, clock.now(), times.give_up); });
}

}  // namespace

int settle_overdue_prompts(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           const PromptTimes& times) {
  const auto overdue =
      storage.query([&](storage::Session& s) { return overdue_prompts(s, clock.now(), times.timeout); });
  for (const auto& prompt : overdue) settle(storage, mpesa, clock, times, prompt);
  // Counts the prompts found overdue, whether or not settling changed them.
  return static_cast<int>(overdue.size());
}

void settle_overdue_prompt(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           const PromptTimes& times, const std::string& booking_code) {
  const auto prompt =
      storage.query([&](storage::Session& s) { return overdue_prompt(s, booking_code, clock.now(), times.timeout); });
  if (prompt) settle(storage, mpesa, clock, times, *prompt);
}

}  // namespace brimhale::payments
