#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/router.hpp"
#include "payments/domain.hpp"

namespace brimhale::payments {

// The payments list's filters: `bookingId`, `isManual` (true or false) and
// `status` (a payment status).
http::Checked<storage::PaymentFilter> read_payment_filter(const http::Context& ctx);

// Cash at the desk: `amount` above 0 and `type` deposit, balance or full.
struct CashInput {
  std::int64_t amount = 0;
  std::string type;
};
http::Checked<CashInput> read_cash(const http::Json& body);

// `action`: confirm or reject.
http::Checked<std::string> read_verify_action(const http::Json& body);

// A refund: `amount` above 0 and a `reason`.
struct RefundInput {
  std::int64_t amount = 0;
  std::string reason;
};
http::Checked<RefundInput> read_refund(const http::Json& body);
// `status`: where staff may move a requested refund.
http::Checked<std::string> read_refund_status(const http::Json& body);

// `bookingId` of an unmatched payment's link.
http::Checked<std::string> read_link(const http::Json& body);

// `baseUrl` of a C2B registration: absolute https, none of Daraja's refused words.
http::Checked<std::string> read_callback_base(const http::Json& body);

// A prompt: `bookingCode`, `phoneNumber` (a Kenyan mobile number, sent as
// 2547XXXXXXXX) and `amountType` deposit, balance or full.
struct PromptInput {
  std::string booking_code;
  std::string phone;
  std::string amount_type;
};
http::Checked<PromptInput> read_prompt(const http::Json& body);

// A guest's report: `bookingCode`, `phoneNumber`, `mpesaReceiptNumber` (8 to
// 20 letters and digits) and `amount` above 0.
http::Checked<ManualReport> read_manual_report(const http::Json& body);

// An absolute https address: a host (letters, digits, dots, hyphens), an
// optional port from 1 to 65535 and a path, no credentials, query or
// fragment; nullopt otherwise. Given in one form: scheme and host in lower
// case, no port 443, no trailing "/" or API prefix (in any case).
std::optional<std::string> normal_https_base(const std::string& url);

}  // namespace brimhale::payments
