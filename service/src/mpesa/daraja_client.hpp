#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "mpesa/client.hpp"
#include "mpesa/web.hpp"

namespace brimhale::mpesa {

struct DarajaAccount {
  std::string base_url;  // https://sandbox.safaricom.co.ke or https://api.safaricom.co.ke
  std::string consumer_key;
  std::string consumer_secret;
  std::string short_code;
  std::string pass_key;
  std::string transaction_type = kPayBill;
  std::string ca_file;  // empty: the system's trust store

  bool configured() const { return !consumer_key.empty() && !consumer_secret.empty(); }
};

// Daraja over HTTPS. The OAuth token is fetched on first use and kept until
// shortly before it expires; a call refused with 401 drops it and is tried
// once more with a fresh one.
class DarajaClient : public Client {
 public:
  using Clock = std::function<std::int64_t()>;  // Unix seconds

  DarajaClient(DarajaAccount account, Clock clock);

  Outcome<StkAccepted> stk_push(const StkPush& push) override;
  StkQueryAnswer stk_query(const std::string& checkout_request_id) override;
  Outcome<std::string> register_c2b(const C2bRegistration& registration) override;
  bool simulated() const override { return false; }

 private:
  Outcome<std::string> token();
  void forget_token();
  // A bearer-authenticated POST of JSON, with the one retry on 401.
  Outcome<WebAnswer> post(const std::string& path, const std::string& body);

  DarajaAccount account_;
  Clock clock_;
  std::mutex mutex_;
  std::string token_;
  std::int64_t token_expires_at_ = 0;
};

// Daraja's refusal text from an answer body, else a generic one with the status.
std::string refusal_text(const WebAnswer& answer);

}  // namespace brimhale::mpesa
