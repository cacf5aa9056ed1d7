/*
 * Helpers that drive the front desk through the service's HTTP API. They create room types, take
 * walk-in bookings and read them back. checkout_of reads the newest payment prompt's checkout id
 * straight from storage. The stk_* and c2b_body helpers build callback bodies that tests post
 * themselves through callback, addressed by that checkout id. use_daraja instead points the M-Pesa
 * settings at a FakeDaraja.
 */
#include "frontdesk_fixture.hpp"

#include "storage/storage.hpp"

namespace brimhale::testing {

void FrontDeskTest::configure(config::Settings& s) {
  // The same constant is the default secret of callback(), so callbacks a test posts carry the
  // secret the service was started with.
  s.callback_secret = kCallbackSecret;
  // 3'600'000 ms is one hour.
  s.mpesa.simulator_delay_ms = 3'600'000;
  s.public_url = "https://hotel.example";
}

std::string FrontDeskTest::make_type(const std::string& token, const std::string& slug, int units, int base_price,
                                     const std::string& query) {
  // Starts from type_body(slug) and overrides only the unit count and nightly price; `query` is
  // appended to the path as is, so it must begin with '?' when given.
  auto body = type_body(slug);
  body["totalUnits"] = units;
  body["basePrice"] = base_price;
  const auto a = call("POST", "/api/v1/admin/room-types" + query, body, token);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  // The new type's id, or "" when the created object carries no id.
  return a.body["data"].value("id", "");
}

Answer FrontDeskTest::walk_in(const std::string& token, const std::string& type_id, const std::string& check_in,
                              const std::string& check_out, const std::string& collected, const std::string& query) {
  // The guest details are fixed; only the room type, the dates, how payment was collected and an
  // optional query vary between calls.
  return call("POST", "/api/v1/admin/bookings/manual" + query,
              {{"roomTypeId", type_id},
               {"checkInDate", check_in},
               {"checkOutDate", check_out},
               {"guestFirstName", "Amina"},
               {"guestLastName", "Otieno"},
               {"guestEmail", "amina@example.com"},
               {"guestPhone", "0712345678"},
               {"paymentCollected", collected}},
              token);
}

Json FrontDeskTest::book(const std::string& token, const std::string& type_id, const std::string& check_in,
                         const std::string& check_out, const std::string& collected) {
  // Unlike walk_in, a refused booking fails the current test; the caller gets the booking object
  // found under data.
  const auto a = walk_in(token, type_id, check_in, check_out, collected);
  EXPECT_EQ(a.status, 201) << a.body.dump();
  return a.body["data"];
}

Json FrontDeskTest::booking(const std::string& token, const std::string& id) {
  const auto a = get("/api/v1/admin/bookings/" + id, token);
  EXPECT_EQ(a.status, 200) << a.body.dump();
  return a.body["data"];
}

std::string FrontDeskTest::checkout_of(const std::string& booking_id) {
  // Reads storage directly rather than the API: the newest prompt of the booking gives its
  // checkout request id, or "" when there is no prompt or the prompt has no checkout id.
  return running_->service().storage().query([&](storage::Session& s) {
    const auto p = s.payments().latest_prompt(booking_id);
    return p ? p->checkout_request_id.value_or("") : std::string();
  });
}

// Only the checkout id, amount and receipt vary; the merchant id, description, transaction date
// and phone are fixed values.
Json FrontDeskTest::stk_success(const std::string& checkout, double amount, const std::string& receipt) {
  return {{"Body",
           {{"stkCallback",
             {{"MerchantRequestID", "m-1"},
              {"CheckoutRequestID", checkout},
              {"ResultCode", 0},
              {"ResultDesc", "The service request is processed successfully."},
              {"CallbackMetadata",
               {{"Item", Json::array({{{"Name", "Amount"}, {"Value", amount}},
                                      {{"Name", "MpesaReceiptNumber"}, {"Value", receipt}},
                                      {{"Name", "TransactionDate"}, {"Value", 20300110102115LL}},
                                      {{"Name", "PhoneNumber"}, {"Value", 254712345678LL}}})}}}}}}}};
}

// The result code is the caller's, and the body carries no CallbackMetadata, so no amount or
// receipt goes with it.
Json FrontDeskTest::stk_failure(const std::string& checkout, int code) {
  return {{"Body",
           {{"stkCallback",
             {{"MerchantRequestID", "m-1"},
              {"CheckoutRequestID", checkout},
              {"ResultCode", code},
              {"ResultDesc", "Request cancelled by user"}}}}}};
}

// TransAmount is sent as a string, taken from the caller as a C string; the bill reference is the
// caller's, while the short code, time and payer names are fixed.
Json FrontDeskTest::c2b_body(const std::string& receipt, const std::string& bill_reference, const char* amount) {
  return {{"TransactionType", "Pay Bill"}, {"TransID", receipt},
          {"TransTime", "20300110102115"}, {"TransAmount", amount},
          {"BusinessShortCode", "174379"}, {"BillRefNumber", bill_reference},
          {"InvoiceNumber", ""},           {"OrgAccountBalance", "1.00"},
          {"ThirdPartyTransID", ""},       {"MSISDN", "2547*****678"},
          {"FirstName", "Amina"},          {"MiddleName", ""},
          {"LastName", "Otieno"}};
}

// Copies the fake's address, CA file and account into the M-Pesa settings, so the service's
// outgoing calls go to the fake and verify its certificate.
void FrontDeskTest::use_daraja(config::Settings& s, const FakeDaraja& fake) {
  s.mpesa.base_url = fake.base_url();
  s.mpesa.ca_file = fake.ca_file().string();
  s.mpesa.consumer_key = fake.account().consumer_key;
  s.mpesa.consumer_secret = fake.account().consumer_secret;
  s.mpesa.short_code = fake.account().short_code;
  s.mpesa.pass_key = fake.account().pass_key;
  s.mpesa.callback_url = "https://hotel.example/";
}

// The secret is the last path segment, so a test can pass another value to post a callback with
// the wrong secret.
Answer FrontDeskTest::callback(const std::string& kind, const Json& body, const std::string& secret) {
  return post("/api/v1/payments/callbacks/" + kind + "/" + secret, body);
}

}  // namespace brimhale::testing
