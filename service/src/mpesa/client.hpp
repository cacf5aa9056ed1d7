#pragma once

#include <string>

#include "mpesa/messages.hpp"
#include "mpesa/outcome.hpp"

namespace brimhale::mpesa {

// What the service asks of M-Pesa. The real Daraja client and the built-in
// simulator both fill it; make_client() picks one from the settings.
class Client {
 public:
  virtual ~Client() = default;
  virtual Outcome<StkAccepted> stk_push(const StkPush& push) = 0;
  // How a prompt ended, asked of M-Pesa: its result, that it is still being
  // processed, or that M-Pesa could not be asked.
  virtual StkQueryAnswer stk_query(const std::string& checkout_request_id) = 0;
  // Daraja's `ResponseDescription` on success.
  virtual Outcome<std::string> register_c2b(const C2bRegistration& registration) = 0;
  virtual bool simulated() const = 0;
};

}  // namespace brimhale::mpesa
