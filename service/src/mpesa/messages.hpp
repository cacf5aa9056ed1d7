#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "mpesa/outcome.hpp"

namespace brimhale::mpesa {

using Json = nlohmann::json;

inline constexpr const char* kPayBill = "CustomerPayBillOnline";
inline constexpr const char* kBuyGoods = "CustomerBuyGoodsOnline";
inline constexpr size_t kMaxAccountReference = 12;

// One payment prompt to a phone.
struct StkPush {
  std::string phone;              // 2547XXXXXXXX
  std::int64_t amount = 0;        // whole shillings, at least 1
  std::string account_reference;  // the booking code
  std::string description;
  std::string callback_url;
};

// Daraja took the prompt; the outcome arrives later at the callback.
struct StkAccepted {
  std::string merchant_request_id;
  std::string checkout_request_id;
  std::string customer_message;
};

struct C2bRegistration {
  std::string confirmation_url;
  std::string validation_url;
  std::string response_type = "Completed";  // when the validation address cannot be reached
};

// The outcome of a prompt as its callback reports it. The metadata items are
// present on success only, and even then any may lack its value.
struct StkResult {
  std::string merchant_request_id;
  std::string checkout_request_id;
  std::int64_t result_code = -1;
  std::string result_desc;
  std::optional<std::int64_t> amount;  // hundredths
  std::optional<std::string> receipt;
  std::optional<std::string> phone;
  std::optional<std::string> transaction_date;

  bool succeeded() const { return result_code == 0; }
};

// How a prompt ended, as Daraja's STK push query tells it once the guest
// has answered. It carries no receipt or amount.
struct StkQueryResult {
  std::string checkout_request_id;
  std::int64_t result_code = -1;
  std::string result_desc;

  bool paid() const { return result_code == 0; }
};

// What asking M-Pesa about a prompt came to. Only a result says how the
// prompt ended; "still processing" (the guest has not answered, or M-Pesa is
// settling it) and "could not ask" (no connection, the query itself refused)
// both mean: ask again later.
struct StkQueryAnswer {
  enum class Kind { Result, StillProcessing, CouldNotAsk };
  Kind kind = Kind::CouldNotAsk;
  StkQueryResult result;  // with Kind::Result
  std::string reason;     // otherwise, what M-Pesa or the connection said

  static StkQueryAnswer ended(StkQueryResult r) { return {Kind::Result, std::move(r), ""}; }
  static StkQueryAnswer processing(std::string why) { return {Kind::StillProcessing, {}, std::move(why)}; }
  static StkQueryAnswer unasked(std::string why) { return {Kind::CouldNotAsk, {}, std::move(why)}; }
};

// Daraja's error code for a query about a prompt that has not ended yet.
inline constexpr std::string_view kStillProcessingCode = "500.001.1001";

// The body of an STK push query for one prompt.
Json stk_query_body(std::string_view short_code, std::string_view pass_key, std::string_view timestamp,
                    std::string_view checkout_request_id);
// Daraja's answer to the query; a failure when it does not say how the
// prompt ended (no `ResultCode`, `ResponseCode` other than "0").
Outcome<StkQueryResult> parse_stk_query_answer(const Json& body);

// A customer-to-business payment, as validation and confirmation post it.
struct C2bPayment {
  std::string transaction_type;
  std::string receipt;  // TransID
  std::string trans_time;
  std::int64_t amount = 0;  // hundredths
  std::string short_code;
  std::string bill_reference;  // what the payer typed as the account
  std::string msisdn;          // may be masked or hashed
  std::string first_name;
  std::string middle_name;
  std::string last_name;
};

// Daraja's `Amount` may be a JSON number or decimal text; both read here as
// hundredths. Refuses negatives, more than two places and absurd sizes.
std::optional<std::int64_t> amount_in_hundredths(const Json& value);

Outcome<StkResult> parse_stk_callback(const Json& body);
Outcome<C2bPayment> parse_c2b(const Json& body);

// The body of an STK push request.
Json stk_push_body(std::string_view short_code, std::string_view pass_key, std::string_view transaction_type,
                   std::string_view timestamp, const StkPush& push);

// What validation answers: accept, or refuse with "C2B00012" (invalid account).
Json c2b_validation_answer(bool accept);
Json c2b_confirmation_answer();
// The answer to an STK callback; Daraja only needs a 200.
Json stk_callback_answer();

// A word Daraja refuses in callback addresses, found in `url` (any case); empty
// when there is none.
std::string forbidden_callback_word(std::string_view url);

}  // namespace brimhale::mpesa
