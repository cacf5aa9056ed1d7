/*
 * Talks to Daraja over HTTPS. token() fetches the OAuth bearer token with the consumer key and
 * secret and caches it under the mutex. post() puts that token on each JSON POST and retries once
 * with a fresh one on 401. The three public calls build their bodies with the message helpers and
 * map Daraja's answer into an Outcome or StkQueryAnswer, using refusal_text for failure messages.
 */
#include "mpesa/daraja_client.hpp"

#include <charconv>

#include "mpesa/encoding.hpp"

namespace brimhale::mpesa {
namespace {

// Renew this long before Daraja's stated expiry, so a token never dies in flight.
constexpr std::int64_t kTokenMargin = 60;

// Parses without exceptions: bad text yields a discarded value, which text_field treats as a
// non-object and answers with empty text.
Json parse_or_null(const std::string& text) {
  return Json::parse(text, nullptr, false);
}

// Strings come back as they are and integers in decimal, so a ResponseCode sent as 0 or "0" both
// read "0"; anything else, or a missing key, is empty.
std::string text_field(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return "";
  const auto& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return "";
}

}  // namespace

std::string refusal_text(const WebAnswer& answer) {
  const auto j = parse_or_null(answer.body);
  // The first non-empty of these keys wins. A body that is not JSON, such as an HTML page with
  // status 503, falls through to "M-Pesa answered with status 503".
  for (const char* key : {"errorMessage", "ResponseDescription", "error_description"}) {
    if (auto text = text_field(j, key); !text.empty()) return text;
  }
  return "M-Pesa answered with status " + std::to_string(answer.status);
}

DarajaClient::DarajaClient(DarajaAccount account, Clock clock)
    : account_(std::move(account)), clock_(std::move(clock)) {
  while (account_.base_url.ends_with('/')) account_.base_url.pop_back();
}

Outcome<std::string> DarajaClient::token() {
  // The lock is held across the network fetch, so concurrent callers wait for one fetch and then
  // share its token.
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  if (!token_.empty() && now < token_expires_at_) return token_;

  WebCall call;
  call.url = account_.base_url + "/oauth/v1/generate?grant_type=client_credentials";
  call.headers = {{"Authorization", "Basic " + base64(account_.consumer_key + ":" + account_.consumer_secret)}};
  call.ca_file = account_.ca_file;
  const auto answer = perform(call);
  if (!answer) return Outcome<std::string>::failure("M-Pesa could not be reached: " + answer.error());
  if (answer->status != 200)
    return Outcome<std::string>::failure("M-Pesa refused the credentials: " + refusal_text(*answer));
  const auto j = parse_or_null(answer->body);
  const auto access_token = text_field(j, "access_token");
  // `expires_in` comes as text ("3599"); a number is taken too.
  const auto expires_text = text_field(j, "expires_in");
  std::int64_t expires_in = 0;
  // from_chars must consume every character, so empty text or "3599s" fails here.
  const auto [end, ec] = std::from_chars(expires_text.data(), expires_text.data() + expires_text.size(), expires_in);
  if (access_token.empty() || ec != std::errc() || end != expires_text.data() + expires_text.size() ||
      expires_in <= 0) {
    return Outcome<std::string>::failure("M-Pesa sent an unreadable token answer");
  }
  token_ = access_token;
  // With expires_in 3599 the token is kept for 3539 seconds; with expires_in 30 the margin clamps
  // to zero, the expiry equals now, and the next call fetches again.
  token_expires_at_ = now + std::max<std::int64_t>(0, expires_in - kTokenMargin);
  return token_;
}

void DarajaClient::forget_token() {
  std::lock_guard lock(mutex_);
  token_.clear();
  token_expires_at_ = 0;
}

Outcome<WebAnswer> DarajaClient::post(const std::string& path, const std::string& body) {
  for (int attempt = 0;; ++attempt) {
    const auto bearer = token();
    if (!bearer) return Outcome<WebAnswer>::failure(bearer.error());
    WebCall call;
    call.method = "POST";
    call.url = account_.base_url + path;
    call.headers = {{"Authorization", "Bearer " + *bearer}, {"Content-Type", "application/json"}};
    call.body = body;
    call.ca_file = account_.ca_file;
    auto answer = perform(call);
    if (!answer) return Outcome<WebAnswer>::failure("M-Pesa could not be reached: " + answer.error());
    // Only the first attempt may retry, so a second 401 reaches the caller as an ordinary answer;
    // transport failures are never retried.
    if (answer->status == 401 && attempt == 0) {
      forget_token();
      continue;
    }
    return answer;
  }
}

Outcome<StkAccepted> DarajaClient::stk_push(const StkPush& push) {
  using R = Outcome<StkAccepted>;
  // One timestamp feeds both the password and the Timestamp field, so the two agree.
  const auto timestamp = daraja_timestamp(clock_());
  const auto body = stk_push_body(account_.short_code, account_.pass_key, account_.transaction_type, timestamp, push);
  const auto answer = post("/mpesa/stkpush/v1/processrequest", body.dump());
  if (!answer) return R::failure(answer.error());
  const auto j = parse_or_null(answer->body);
  // Success needs both HTTP 200 and ResponseCode "0"; a 200 with any other code is still a
  // refusal.
  if (answer->status != 200 || text_field(j, "ResponseCode") != "0") {
    return R::failure("M-Pesa refused the prompt: " + refusal_text(*answer));
  }
  StkAccepted accepted{text_field(j, "MerchantRequestID"), text_field(j, "CheckoutRequestID"),
                       text_field(j, "CustomerMessage")};
  if (accepted.checkout_request_id.empty()) return R::failure("M-Pesa accepted the prompt without a checkout id");
  return accepted;
}

StkQueryAnswer DarajaClient::stk_query(const std::string& checkout_request_id) {
  const auto timestamp = daraja_timestamp(clock_());
  const auto body = stk_query_body(account_.short_code, account_.pass_key, timestamp, checkout_request_id);
  const auto answer = post("/mpesa/stkpushquery/v1/query", body.dump());
  if (!answer) return StkQueryAnswer::unasked(answer.error());
  if (answer->status != 200) {
    // Before the prompt has ended Daraja answers an error body, not a result.
    if (text_field(parse_or_null(answer->body), "errorCode") == kStillProcessingCode) {
      return StkQueryAnswer::processing(refusal_text(*answer));
    }
    return StkQueryAnswer::unasked("M-Pesa refused the query: " + refusal_text(*answer));
  }
  // A 200 whose body lacks a readable ResultCode, or carries a non-zero ResponseCode, is reported
  // as unasked rather than ended.
  auto result = parse_stk_query_answer(parse_or_null(answer->body));
  if (!result) return StkQueryAnswer::unasked("M-Pesa sent an unreadable query answer (" + result.error() + ")");
  return StkQueryAnswer::ended(*result);
}

Outcome<std::string> DarajaClient::register_c2b(const C2bRegistration& registration) {
  using R = Outcome<std::string>;
  const Json body = {{"ShortCode", account_.short_code},
                     {"ResponseType", registration.response_type},
                     {"ConfirmationURL", registration.confirmation_url},
                     {"ValidationURL", registration.validation_url}};
  const auto answer = post("/mpesa/c2b/v1/registerurl", body.dump());
  if (!answer) return R::failure(answer.error());
  if (answer->status != 200) return R::failure("M-Pesa refused the registration: " + refusal_text(*answer));
  // An answer without ResponseDescription yields an empty success string.
  return text_field(parse_or_null(answer->body), "ResponseDescription");
}

}  // namespace brimhale::mpesa
