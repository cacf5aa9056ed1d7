/*
 * Translates between Daraja's JSON and the service's payment types. Incoming STK callbacks, C2B
 * notifications and STK query answers are read leniently, accepting a value either as a JSON
 * number or as text. Money is always converted to whole hundredths. Outgoing STK push and query
 * bodies take their password from the encoding helpers, and the fixed acknowledgement bodies are
 * built here too.
 */
#include "mpesa/messages.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "mpesa/encoding.hpp"

namespace brimhale::mpesa {
namespace {

// Far above any hotel bill; keeps the arithmetic away from overflow.
constexpr std::int64_t kMaxHundredths = 100'000'000'000LL;

// Reads plain decimal text into hundredths: "12.5" gives 1250, "12.05" gives 1205 and "7" gives
// 700. A sign, a leading dot, "12." and three decimal places are all refused.
std::optional<std::int64_t> decimal_text(std::string_view s) {
  if (s.empty() || s.size() > 20) return std::nullopt;
  std::int64_t whole = 0;
  size_t i = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) whole = whole * 10 + (s[i] - '0');
  if (i == 0) return std::nullopt;
  std::int64_t cents = 0;
  if (i < s.size()) {
    if (s[i] != '.') return std::nullopt;
    const auto frac = s.substr(i + 1);
    if (frac.empty() || frac.size() > 2) return std::nullopt;
    for (char c : frac) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    cents = (frac[0] - '0') * 10 + (frac.size() == 2 ? frac[1] - '0' : 0);
  }
  // Whole units above one billion are refused, keeping the result within kMaxHundredths.
  if (whole > kMaxHundredths / 100) return std::nullopt;
  return whole * 100 + cents;
}

// A missing or null key and any non-integer value read as empty text, so callers test for
// emptiness to detect absence.
std::string text_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return std::to_string(it->get<std::int64_t>());
  return "";
}

// `ResultCode`, a JSON number or digits as text (the STK query writes text).
std::optional<std::int64_t> result_code_of(const Json& object) {
  const auto code = object.find("ResultCode");
  if (code == object.end()) return std::nullopt;
  if (code->is_number_integer()) return code->get<std::int64_t>();
  if (!code->is_string()) return std::nullopt;
  const auto& text = code->get_ref<const std::string&>();
  // Fewer than ten digits, so stoll cannot overflow; "-1" and "1032 " are refused because not
  // every character is a digit.
  if (text.empty() || text.size() >= 10 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return std::stoll(text);
}

// Metadata values such as phone numbers and dates come as JSON numbers.
std::optional<std::string> item_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer() || value.is_number_unsigned()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // A float counts only when it is a finite whole number, so 123456.0 reads as "123456" while
    // 1.5 is refused.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e18) {
      return std::to_string(static_cast<std::int64_t>(d));
    }
  }
  return std::nullopt;
}

}  // namespace

// Reads money in any of three forms. Integers are whole units: 150 gives 15000. Floats are scaled
// and rounded: 12.5 gives 1250, while 12.345 gives 1234.5, too far from a whole, and is refused.
// Text goes through decimal_text. Negatives, non-finite values and more than a billion units are
// refused.
std::optional<std::int64_t> amount_in_hundredths(const Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    if (value.is_number_integer() && value.get<std::int64_t>() < 0) return std::nullopt;
    // The value is already known to be non-negative, so reading it as unsigned covers values
    // stored either way.
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(kMaxHundredths / 100)) return std::nullopt;
    return static_cast<std::int64_t>(v) * 100;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d < 0 || d > static_cast<double>(kMaxHundredths / 100)) return std::nullopt;
    const double cents = d * 100;
    const double rounded = std::round(cents);
    // More than two places is not an amount of money.
    if (std::fabs(cents - rounded) > 1e-6) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
  }
  if (value.is_string()) return decimal_text(value.get<std::string>());
  return std::nullopt;
}

// Requires Body.stkCallback as an object, a non-empty CheckoutRequestID and a readable ResultCode.
// A non-zero code still parses, because the result itself is not judged here.
Outcome<StkResult> parse_stk_callback(const Json& body) {
  using R = Outcome<StkResult>;
  if (!body.is_object() || !body.contains("Body") || !body["Body"].is_object()) return R::failure("no Body");
  const auto& body_part = body["Body"];
  if (!body_part.contains("stkCallback") || !body_part["stkCallback"].is_object()) return R::failure("no stkCallback");
  const auto& cb = body_part["stkCallback"];
  StkResult r;
  r.merchant_request_id = text_of(cb, "MerchantRequestID");
  r.checkout_request_id = text_of(cb, "CheckoutRequestID");
  if (r.checkout_request_id.empty()) return R::failure("no CheckoutRequestID");
  const auto code = result_code_of(cb);
  if (!code) return R::failure(cb.contains("ResultCode") ? "bad ResultCode" : "no ResultCode");
  r.result_code = *code;
  r.result_desc = text_of(cb, "ResultDesc");
  const auto meta = cb.find("CallbackMetadata");
  // Metadata is optional. Items without a string Name or without a Value are skipped, and unknown
  // names are ignored. A repeated name keeps its last value, and an unreadable one leaves that
  // field empty.
  if (meta != cb.end() && meta->is_object() && meta->contains("Item") && (*meta)["Item"].is_array()) {
    for (const auto& item : (*meta)["Item"]) {
      if (!item.is_object() || !item.contains("Name") || !item["Name"].is_string() || !item.contains("Value")) {
        continue;
      }
      const auto name = item["Name"].get<std::string>();
      const auto& value = item["Value"];
      if (name == "Amount") {
        r.amount = amount_in_hundredths(value);
      } else if (name == "MpesaReceiptNumber") {
        r.receipt = item_text(value);
      } else if (name == "PhoneNumber") {
        r.phone = item_text(value);
      } else if (name == "TransactionDate") {
        r.transaction_date = item_text(value);
      }
    }
  }
  return r;
}

Outcome<C2bPayment> parse_c2b(const Json& body) {
  using R = Outcome<C2bPayment>;
  if (!body.is_object()) return R::failure("not an object");
  C2bPayment p;
  p.transaction_type = text_of(body, "TransactionType");
  p.receipt = text_of(body, "TransID");
  // Only TransID and a positive TransAmount are required. The receipt is limited to 40 characters,
  // and every other field is empty when absent.
  if (p.receipt.empty() || p.receipt.size() > 40) return R::failure("bad TransID");
  p.trans_time = text_of(body, "TransTime");
  const auto amount = body.find("TransAmount");
  if (amount == body.end()) return R::failure("no TransAmount");
  const auto hundredths = amount_in_hundredths(*amount);
  if (!hundredths || *hundredths <= 0) return R::failure("bad TransAmount");
  p.amount = *hundredths;
  p.short_code = text_of(body, "BusinessShortCode");
  p.bill_reference = text_of(body, "BillRefNumber");
  p.msisdn = text_of(body, "MSISDN");
  p.first_name = text_of(body, "FirstName");
  p.middle_name = text_of(body, "MiddleName");
  p.last_name = text_of(body, "LastName");
  return p;
}

// Amount goes out as given in push.amount. The same phone is both the paying party and the
// prompted number, with the short code as receiver.
Json stk_push_body(std::string_view short_code, std::string_view pass_key, std::string_view transaction_type,
                   std::string_view timestamp, const StkPush& push) {
  return {
      {"BusinessShortCode", short_code},
      {"Password", stk_password(short_code, pass_key, timestamp)},
      {"Timestamp", timestamp},
      {"TransactionType", transaction_type},
      {"Amount", push.amount},
      {"PartyA", push.phone},
      {"PartyB", short_code},
      {"PhoneNumber", push.phone},
      {"CallBackURL", push.callback_url},
      {"AccountReference", push.account_reference},
      {"TransactionDesc", push.description},
  };
}

Json stk_query_body(std::string_view short_code, std::string_view pass_key, std::string_view timestamp,
                    std::string_view checkout_request_id) {
  return {
      {"BusinessShortCode", short_code},
      {"Password", stk_password(short_code, pass_key, timestamp)},
      {"Timestamp", timestamp},
      {"CheckoutRequestID", checkout_request_id},
  };
}

Outcome<StkQueryResult> parse_stk_query_answer(const Json& body) {
  using R = Outcome<StkQueryResult>;
  if (!body.is_object()) return R::failure("not an object");
  // A missing ResponseCode is accepted as well as "0"; any other value fails with that code in the
  // message.
  if (const auto response = text_of(body, "ResponseCode"); !response.empty() && response != "0") {
    return R::failure("ResponseCode " + response);
  }
  const auto code = result_code_of(body);
  if (!code) return R::failure("no ResultCode");
  return StkQueryResult{text_of(body, "CheckoutRequestID"), *code, text_of(body, "ResultDesc")};
}

// Validation answers write ResultCode as text, while the confirmation and STK acknowledgements
// below write it as the number 0.
Json c2b_validation_answer(bool accept) {
  if (accept) return {{"ResultCode", "0"}, {"ResultDesc", "Accepted"}};
  return {{"ResultCode", "C2B00012"}, {"ResultDesc", "Rejected"}};
}

Json c2b_confirmation_answer() {
  return {{"ResultCode", 0}, {"ResultDesc", "Success"}};
}

Json stk_callback_answer() {
  return {{"ResultCode", 0}, {"ResultDesc", "Accepted"}};
}

// Lower-cases the URL and answers the first listed word it contains, or empty text when none
// appears. "exec" is listed before "exe", so a URL holding "exec" answers "exec".
std::string forbidden_callback_word(std::string_view url) {
  std::string lower(url);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"m-pesa", "mpesa", "safaricom", "exec", "exe", "cmd", "sql", "query"}) {
    if (lower.find(word) != std::string::npos) return word;
  }
  return "";
}

}  // namespace brimhale::mpesa
