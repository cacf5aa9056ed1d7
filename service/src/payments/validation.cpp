/*
 * Turns payment request bodies and query parameters into typed inputs. Each reader checks its
 * fields in a fixed order and returns the first refusal it meets. The shared http helpers handle
 * presence, length and number limits. On top of them this code adds payment rules: allowed words
 * taken from the status lists, a normalised phone number, the receipt code's shape and a canonical
 * https callback base. normal_https_base does that URL normalisation itself and hands its result
 * to callback_base_of as the last step.
 */
#include "payments/validation.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

#include "http/json_fields.hpp"
#include "mpesa/messages.hpp"
#include "mpesa/phone.hpp"
#include "payments/callbacks.hpp"
#include "payments/status.hpp"

namespace brimhale::payments {
namespace {

using http::Json;

// Far above any bill; keeps amounts clear of overflow.
constexpr std::int64_t kMaxAmount = 100'000'000'000LL;

// Caps the raw text at 32 characters before normalising. If normalisation fails, the generic
// refusal is replaced by the phone-specific one naming the field.
http::Checked<std::string> phone_field(const Json& body, const std::string& key) {
  auto typed = http::required_text(body, key, 32);
  if (!typed) return typed.refusal();
  auto phone = mpesa::normalise_phone(*typed);
  if (!phone) return domain::invalid(mpesa::phone_refusal(key));
  return *phone;
}

// `listed` is the human wording of the allowed values, so callers can say "confirm or reject" or
// "one of deposit, balance or full". The match is exact, so case matters.
http::Checked<std::string> one_of(const Json& body, const std::string& key, const std::vector<std::string_view>& values,
                                  const std::string& listed) {
  auto text = http::required_text(body, key, 32);
  if (!text) return text.refusal();
  if (std::find(values.begin(), values.end(), *text) != values.end()) return *text;
  return domain::invalid("The field '" + key + "' must be " + listed + ".");
}

// Shared by read_cash and read_prompt, so both accept and list the same amount types.
const std::vector<std::string_view> kAmountTypes = {"deposit", "balance", "full"};

}  // namespace

// Each parameter is optional; an absent or empty one leaves its filter unset rather than matching
// an empty value. isManual accepts only the exact lowercase words, so "True" or "1" is refused.
http::Checked<storage::PaymentFilter> read_payment_filter(const http::Context& ctx) {
  storage::PaymentFilter f;
  if (auto id = ctx.query("bookingId"); id && !id->empty()) f.booking_id = *id;
  if (auto manual = ctx.query("isManual"); manual && !manual->empty()) {
    if (*manual != "true" && *manual != "false") {
      return domain::invalid("The query parameter 'isManual' must be true or false.");
    }
    f.is_manual = *manual == "true";
  }
  if (auto status = ctx.query("status"); status && !status->empty()) {
    if (!is_payment_status(*status)) {
      return domain::invalid("The query parameter 'status' must be one of " + or_list(payment_statuses()) + ".");
    }
    f.status = *status;
  }
  return f;
}

// The amount is read in hundredths between 1 and kMaxAmount. The type is capped at 16 characters
// before being matched against kAmountTypes.
http::Checked<CashInput> read_cash(const Json& body) {
  auto amount = http::hundredths(body, "amount", 1, kMaxAmount);
  if (!amount) return amount.refusal();
  auto type = http::required_text(body, "type", 16);
  if (!type) return type.refusal();
  if (std::find(kAmountTypes.begin(), kAmountTypes.end(), *type) == kAmountTypes.end()) {
    return domain::invalid("The field 'type' must be one of " + or_list(kAmountTypes) + ".");
  }
  return CashInput{*amount, *type};
}

http::Checked<std::string> read_verify_action(const Json& body) {
  return one_of(body, "action", {"confirm", "reject"}, "confirm or reject");
}

http::Checked<RefundInput> read_refund(const Json& body) {
  auto amount = http::hundredths(body, "amount", 1, kMaxAmount);
  if (!amount) return amount.refusal();
  auto reason = http::required_text(body, "reason", 500);
  if (!reason) return reason.refusal();
  return RefundInput{*amount, *reason};
}

http::Checked<std::string> read_refund_status(const Json& body) {
  // The allowed statuses come from the refund move table. Adding a move from "requested" there
  // widens what this accepts, and the refusal text follows with no change here.
  const auto& settled = next_refund_statuses(kRequested);
  return one_of(body, "status", settled, or_list(settled));
}

http::Checked<std::string> read_link(const Json& body) {
  return http::required_text(body, "bookingId", 64);
}

// Normalises first, so the forbidden-word check sees the normalised address. The value returned is
// that normalised form, not the text that was sent.
http::Checked<std::string> read_callback_base(const Json& body) {
  auto base = http::required_text(body, "baseUrl", 500);
  if (!base) return base.refusal();
  const auto normal = normal_https_base(*base);
  if (!normal) {
    return domain::invalid(
        "The field 'baseUrl' must be an absolute https address (a port from 1 to 65535), such as "
        "https://example.com.");
  }
  if (const auto word = mpesa::forbidden_callback_word(*normal); !word.empty()) {
    return domain::invalid("The field 'baseUrl' must not contain \"" + word + "\": M-Pesa refuses such addresses.");
  }
  return *normal;
}

http::Checked<PromptInput> read_prompt(const Json& body) {
  auto code = http::required_text(body, "bookingCode", 32);
  if (!code) return code.refusal();
  auto phone = phone_field(body, "phoneNumber");
  if (!phone) return phone.refusal();
  auto type = one_of(body, "amountType", kAmountTypes, "one of " + or_list(kAmountTypes));
  if (!type) return type.refusal();
  return PromptInput{*code, *phone, *type};
}

http::Checked<ManualReport> read_manual_report(const Json& body) {
  auto code = http::required_text(body, "bookingCode", 32);
  if (!code) return code.refusal();
  auto phone = phone_field(body, "phoneNumber");
  if (!phone) return phone.refusal();
  auto receipt = http::required_text(body, "mpesaReceiptNumber", 20);
  if (!receipt) return receipt.refusal();
  // Requires at least 8 characters, all letters or digits. The upper limit of 20 comes from
  // required_text's cap above.
  const bool receipt_ok = receipt->size() >= 8 && std::all_of(receipt->begin(), receipt->end(),
                                                              [](unsigned char c) { return std::isalnum(c) != 0; });
  if (!receipt_ok) {
    return domain::invalid("The field 'mpesaReceiptNumber' must be the M-Pesa code: 8 to 20 letters and digits.");
  }
  auto amount = http::hundredths(body, "amount", 1, kMaxAmount);
  if (!amount) return amount.refusal();
  return ManualReport{*code, *phone, *receipt, *amount};
}

std::optional<std::string> normal_https_base(const std::string& url) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size() || lower(std::string_view(url).substr(0, kScheme.size())) != kScheme) {
    return std::nullopt;
  }
  const auto rest = std::string_view(url).substr(kScheme.size());
  // The host ends at the first ':' or '/'. With neither, host_end is npos and the whole remainder
  // is the host.
  const auto host_end = rest.find_first_of(":/");
  const auto host = rest.substr(0, host_end);
  // Rejects a host that is empty or begins or ends with a dot or hyphen, such as ".example.com" or
  // "example-".
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-') {
    return std::nullopt;
  }
  const auto host_char = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; };
  if (!std::all_of(host.begin(), host.end(), host_char)) return std::nullopt;
  std::string base = std::string(kScheme) + lower(host);
  auto tail = host_end == std::string_view::npos ? std::string_view() : rest.substr(host_end);
  if (tail.starts_with(':')) {
    const auto port_end = tail.find('/');
    // The port is the text between ':' and the next '/', or to the end. Allowing at most five
    // digits keeps stoi within int range before the 1 to 65535 check.
    const auto port = tail.substr(1, port_end == std::string_view::npos ? tail.npos : port_end - 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
      return std::nullopt;
    }
    const auto number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    if (number != 443) base += ":" + std::to_string(number);  // https's own port is left unsaid
    tail = port_end == std::string_view::npos ? std::string_view() : tail.substr(port_end);
  }
  // A path of printable characters; no query, fragment or credentials.
  const bool printable = std::all_of(tail.begin(), tail.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '?' && c != '#' && c != '@' && c != '\\';
  });
  if (!printable) return std::nullopt;
  // With no path, tail is empty, so callback_base_of receives only the scheme, the host and any
  // kept port.
  return callback_base_of(base + std::string(tail));
}

}  // namespace brimhale::payments
