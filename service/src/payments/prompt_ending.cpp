#include "payments/prompt_ending.hpp"

#include "payments/domain.hpp"

namespace brimhale::payments {
namespace {

void settle(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
            const storage::Payment& prompt) {
  const auto answer = prompt.checkout_request_id
                          ? mpesa.stk_query(*prompt.checkout_request_id)
                          : mpesa::Outcome<mpesa::StkQueryResult>::failure("the prompt has no checkout id");
  storage.change([&](storage::Session& s) { settle_by_query(s, prompt, answer, clock.now()); });
}

}  // namespace

int settle_overdue_prompts(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           std::int64_t timeout) {
  const auto overdue = storage.query([&](storage::Session& s) { return overdue_prompts(s, clock.now(), timeout); });
  for (const auto& prompt : overdue) settle(storage, mpesa, clock, prompt);
  return static_cast<int>(overdue.size());
}

void settle_overdue_prompt(storage::Storage& storage, mpesa::Client& mpesa, const common::Clock& clock,
                           std::int64_t timeout, const std::string& booking_code) {
  const auto prompt =
      storage.query([&](storage::Session& s) { return overdue_prompt(s, booking_code, clock.now(), timeout); });
  if (prompt) settle(storage, mpesa, clock, *prompt);
}

}  // namespace brimhale::payments
