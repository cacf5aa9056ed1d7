#pragma once

#include <cstdint>
#include <string>
#include "common/clock.hpp"

#include "http/rate_limit.hpp"
#include "http/router.hpp"
#include "mpesa/client.hpp"
#include "payments/prompt_ending.hpp"
#include "storage/storage.hpp"

namespace brimhale::payments {

struct RouteDeps {
  storage::Storage& storage;
  mpesa::Client& mpesa;
  const common::Clock& clock;
  std::string callback_base;    // the public base Daraja calls back under
  std::string callback_secret;  // carried in every callback address
  http::RateLimit& public_calls;
  PromptTimes prompt_times;
};

// "/admin/payments…", "/admin/refunds…", cash at the desk
// ("/admin/bookings/{id}/record-payment"), "/admin/mpesa/register-c2b-urls",
// the public prompt, status and manual-report calls, and Daraja's callbacks.
void add_payment_routes(http::Router& router, RouteDeps deps);

}  // namespace brimhale::payments
