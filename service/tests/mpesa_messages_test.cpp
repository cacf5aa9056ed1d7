/*
 * Checks the M-Pesa message helpers with fixed inputs. These cover phone normalisation, password
 * and timestamp encoding, and the parsing of STK callbacks, STK query answers and C2B
 * confirmations. They also cover money amounts in hundredths, the fixed answers sent back to
 * Daraja, and the search for refused words in callback URLs. No test here uses the network or a
 * clock; each feeds JSON or text in and compares what comes out.
 */
#include <gtest/gtest.h>

#include <optional>

#include "mpesa/encoding.hpp"
#include "mpesa/messages.hpp"
#include "mpesa/phone.hpp"

namespace brimhale::mpesa {
namespace {

struct PhoneCase {
  const char* typed;
  const char* normalised;  // nullptr: refused
};

class PhoneTest : public ::testing::TestWithParam<PhoneCase> {};

// A case with a normalised form must yield exactly that form, and any other case must yield
// nothing.
TEST_P(PhoneTest, NormalisesTheFourFormsAndRefusesTheRest) {
  const auto& c = GetParam();
  const auto got = normalise_phone(c.typed);
  if (c.normalised) {
    ASSERT_TRUE(got) << c.typed;
    EXPECT_EQ(*got, c.normalised);
  } else {
    EXPECT_FALSE(got) << c.typed << " gave " << *got;
  }
}

// Accepted forms are 0 plus nine digits, nine digits starting with 7, 254 plus nine digits, and
// +254 plus nine digits, with spaces trimmed only at the ends. Refused are wrong lengths, inner
// spaces or letters, a doubled or misplaced plus, and the 255 and 08 forms shown.
INSTANTIATE_TEST_SUITE_P(Forms, PhoneTest,
                         ::testing::Values(PhoneCase{"0712345678", "254712345678"},
                                           PhoneCase{"712345678", "254712345678"},
                                           PhoneCase{"254712345678", "254712345678"},
                                           PhoneCase{"+254712345678", "254712345678"},
                                           PhoneCase{"  0712345678 ", "254712345678"}, PhoneCase{"", nullptr},
                                           PhoneCase{"071234567", nullptr}, PhoneCase{"07123456789", nullptr},
                                           PhoneCase{"0812345678", nullptr}, PhoneCase{"+0712345678", nullptr},
                                           PhoneCase{"+712345678", nullptr}, PhoneCase{"255712345678", nullptr},
                                           PhoneCase{"0712 345 678", nullptr}, PhoneCase{"07123x5678", nullptr},
                                           PhoneCase{"++254712345678", nullptr}, PhoneCase{"2547123456789", nullptr}));

TEST(PhoneRefusal, NamesTheField) {
  // rfind from position 0 can only match at the start, so this checks that the message begins with
  // the quoted field name.
  EXPECT_EQ(phone_refusal("phoneNumber").rfind("The field 'phoneNumber' ", 0), 0u);
}

TEST(Encoding, PasswordIsBase64OfShortCodePassKeyAndTimestamp) {
  // base64("174379" "key" "20191219102115")
  EXPECT_EQ(stk_password("174379", "key", "20191219102115"), "MTx0Olg5l2R6NxHxRIScLQhxQFNoIXC=");
  EXPECT_EQ(base64("a:b"), "YTpi");
}

TEST(Encoding, TimestampIsKenyaTime) {
  // 2019-12-19 07:21:15 UTC is 10:21:15 in Nairobi; 22:30 UTC is the next day there.
  EXPECT_EQ(daraja_timestamp(1576740075), "20191219102115");
  EXPECT_EQ(daraja_timestamp(1576794600), "20191220013000");
}

TEST(StkCallback, ReadsASuccessWithItsMetadata) {
  const auto body = Json::parse(R"({"Body":{"stkCallback":{"MerchantRequestID":"29115-1","CheckoutRequestID":"ws_CO_1",
    "ResultCode":0,"ResultDesc":"The service request is processed successfully.","CallbackMetadata":{"Item":[
    {"Name":"Amount","Value":1.0},{"Name":"MpesaReceiptNumber","Value":"NLJ7RT61SV"},{"Name":"Balance"},
    {"Name":"TransactionDate","Value":20191219102115},{"Name":"PhoneNumber","Value":254708374149}]}}}})");
  // The Balance item has no Value and is skipped without failing the parse.
  const auto r = parse_stk_callback(body);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->checkout_request_id, "ws_CO_1");
  EXPECT_EQ(r->merchant_request_id, "29115-1");
  // An Amount of 1.0 is read as 100 hundredths, and the numeric PhoneNumber and TransactionDate
  // come back as digit strings.
  EXPECT_EQ(r->amount, 100);
  EXPECT_EQ(r->receipt, "NLJ7RT61SV");
  EXPECT_EQ(r->phone, "254708374149");
  EXPECT_EQ(r->transaction_date, "20191219102115");
}

TEST(StkCallback, ReadsAFailureWithoutMetadata) {
  const auto r = parse_stk_callback(Json::parse(
      R"({"Body":{"stkCallback":{"MerchantRequestID":"m","CheckoutRequestID":"c","ResultCode":1032,"ResultDesc":"Request cancelled by user"}}})"));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->succeeded());
  EXPECT_EQ(r->result_code, 1032);
  // Without CallbackMetadata the optional fields stay empty instead of failing the parse.
  EXPECT_FALSE(r->amount);
  EXPECT_FALSE(r->receipt);
}

TEST(StkCallback, ItemsWithoutValueOrOfAnotherTypeAreAbsent) {
  const auto r = parse_stk_callback(Json::parse(R"({"Body":{"stkCallback":{"CheckoutRequestID":"c","ResultCode":0,
    "CallbackMetadata":{"Item":[{"Name":"Amount"},{"Name":"MpesaReceiptNumber","Value":{"x":1}},"junk"]}}}})"));
  // An item with no Value, one whose Value is an object, and a bare string are all ignored, and
  // the parse still succeeds.
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->amount);
  EXPECT_FALSE(r->receipt);
}

TEST(StkCallback, RefusesBodiesOfAnotherShape) {
  // Refused inputs are a non-object, no Body, no stkCallback, no CheckoutRequestID, no ResultCode,
  // and a ResultCode given as non-numeric text.
  for (const char* text : {R"([])", R"({})", R"({"Body":{}})", R"({"Body":{"stkCallback":{"ResultCode":0}}})",
                           R"({"Body":{"stkCallback":{"CheckoutRequestID":"c"}}})",
                           R"({"Body":{"stkCallback":{"CheckoutRequestID":"c","ResultCode":"zero"}}})"}) {
    EXPECT_FALSE(parse_stk_callback(Json::parse(text))) << text;
  }
}

TEST(C2b, ReadsAConfirmation) {
  const auto p =
      parse_c2b(Json::parse(R"({"TransactionType":"Pay Bill","TransID":"RKTQDM7W6S","TransTime":"20191122063845",
    "TransAmount":"1500.50","BusinessShortCode":"600638","BillRefNumber":"abcd2345","InvoiceNumber":"",
    "OrgAccountBalance":"49197.00","ThirdPartyTransID":"","MSISDN":"2547*****149","FirstName":"John",
    "MiddleName":"","LastName":"Doe"})"));
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->receipt, "RKTQDM7W6S");
  // "1500.50" as text becomes 150050 hundredths, and the masked MSISDN is kept as given.
  EXPECT_EQ(p->amount, 150050);
  EXPECT_EQ(p->bill_reference, "abcd2345");
  EXPECT_EQ(p->msisdn, "2547*****149");
  EXPECT_EQ(p->first_name, "John");
}

struct AmountCase {
  const char* json;
  std::optional<std::int64_t> hundredths;
};

TEST(Amounts, NumbersAndDecimalTextInHundredths) {
  // Numbers and digit strings with at most two decimals convert, for example "10.05" to 1005.
  // Negatives, three decimals, commas, empty text, a missing digit before or after the point,
  // null, and values too large for the result are refused.
  const AmountCase cases[] = {
      {"1", 100},
      {"1.0", 100},
      {"1.5", 150},
      {"\"10\"", 1000},
      {"\"10.05\"", 1005},
      {"\"0.5\"", 50},
      {"-1", std::nullopt},
      {"1.234", std::nullopt},
      {"\"1.234\"", std::nullopt},
      {"\"1,000\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\".5\"", std::nullopt},
      {"\"5.\"", std::nullopt},
      {"null", std::nullopt},
      {"1e300", std::nullopt},
      {"\"99999999999999999999\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(amount_in_hundredths(Json::parse(c.json)), c.hundredths) << c.json;
}

TEST(C2b, RefusesAMissingReceiptOrAmount) {
  EXPECT_FALSE(parse_c2b(Json::parse(R"({"TransAmount":"10"})")));
  EXPECT_FALSE(parse_c2b(Json::parse(R"({"TransID":"R1"})")));
  // A zero amount is refused like a missing one.
  EXPECT_FALSE(parse_c2b(Json::parse(R"({"TransID":"R1","TransAmount":"0"})")));
}

TEST(StkQuery, ItsBodyAndItsAnswers) {
  const auto body = stk_query_body("174379", "pass", "20300110102115", "ws_CO_1");
  EXPECT_EQ(body["BusinessShortCode"], "174379");
  EXPECT_EQ(body["Password"], stk_password("174379", "pass", "20300110102115"));
  EXPECT_EQ(body["Timestamp"], "20300110102115");
  EXPECT_EQ(body["CheckoutRequestID"], "ws_CO_1");
  // The query body has exactly these four fields.
  EXPECT_EQ(body.size(), 4u);
  struct Case {
    Json answer;
    std::optional<std::int64_t> code;  // none: no outcome to read
  };
  // ResultCode may be text or a number. A ResponseCode other than "0", an error body, a code with
  // a letter O in place of a zero, or a non-object all yield no outcome.
  const Case cases[] = {
      {{{"ResponseCode", "0"}, {"ResultCode", "0"}, {"ResultDesc", "ok"}}, 0},
      {{{"ResponseCode", "0"}, {"ResultCode", "1032"}, {"ResultDesc", "cancelled"}}, 1032},
      {{{"ResultCode", 1037}}, 1037},
      {{{"ResponseCode", "1"}, {"ResultCode", "0"}}, std::nullopt},
      {{{"errorCode", "500.001.1001"}, {"errorMessage", "The transaction is being processed"}}, std::nullopt},
      {{{"ResultCode", "1O32"}}, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = parse_stk_query_answer(c.answer);
    EXPECT_EQ(read ? std::optional<std::int64_t>(read->result_code) : std::nullopt, c.code) << c.answer.dump();
  }
}

TEST(Answers, AreWhatDarajaExpects) {
  // The validation answer gives ResultCode as text, while the confirmation answer gives it as a
  // number.
  EXPECT_EQ(c2b_validation_answer(true), Json::parse(R"({"ResultCode":"0","ResultDesc":"Accepted"})"));
  EXPECT_EQ(c2b_validation_answer(false)["ResultCode"], "C2B00012");
  EXPECT_EQ(c2b_confirmation_answer(), Json::parse(R"({"ResultCode":0,"ResultDesc":"Success"})"));
}

TEST(CallbackWords, FindsTheWordsDarajaRefuses) {
  // An empty result means no refused word was found. Matching ignores case, so MPesa reports
  // mpesa.
  EXPECT_EQ(forbidden_callback_word("https://hotel.example/api/v1/payments/callbacks/stk/abc"), "");
  EXPECT_EQ(forbidden_callback_word("https://hotel.example/MPesa/x"), "mpesa");
  EXPECT_EQ(forbidden_callback_word("https://m-pesa.example/"), "m-pesa");
  EXPECT_EQ(forbidden_callback_word("https://x.example/?query=1"), "query");
  // Words are found anywhere in the URL, including the host, the query string and inside longer
  // words, as sql is found in mysql.
  EXPECT_EQ(forbidden_callback_word("https://mysql.example/"), "sql");
}

}  // namespace
}  // namespace brimhale::mpesa
