#include "fake_daraja.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <regex>
#include <stdexcept>

#include "mpesa/encoding.hpp"
#include "mpesa/messages.hpp"

namespace brimhale::testing {
namespace {

using Json = nlohmann::json;

// Holds the generated key and certificate; the OpenSSL free functions accept null, so a half-made
// pair is released as well.
struct Credentials {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Credentials() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A self-signed certificate for 127.0.0.1, written as PEM for the client.
void make_credentials(Credentials& c, const std::filesystem::path& pem) {
  // EC P-256 key; the certificate is version 3 (field value 2) with serial 1, valid from a minute
  // ago for one day.
  c.key = EVP_EC_gen("P-256");
  c.cert = X509_new();
  if (!c.key || !c.cert) throw std::runtime_error("cannot make a test certificate");
  X509_set_version(c.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c.cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(c.cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(c.cert), 24 * 3600);
  X509_set_pubkey(c.cert, c.key);
  X509_NAME* name = X509_get_subject_name(c.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, which makes the certificate self-signed.
  X509_set_issuer_name(c.cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, c.cert, c.cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(c.cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(c.cert, c.key, EVP_sha256());
  FILE* f = std::fopen(pem.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write the test certificate");
  // Only the certificate is written out; clients use it as their CA file.
  PEM_write_X509(f, c.cert);
  std::fclose(f);
}

// True only for a non-empty string, so numbers, nulls and empty strings all count as missing.
bool is_text(const Json& body, const char* key) {
  return body.contains(key) && body[key].is_string() && !body[key].get<std::string>().empty();
}

std::string text(const Json& body, const char* key) {
  return is_text(body, key) ? body[key].get<std::string>() : "";
}

// A `Timestamp` of the form Daraja wants, in Kenya time now (give or take a
// few minutes of clock drift); empty when it is right.
std::string timestamp_problem(const std::string& timestamp) {
  // Fourteen digits exactly; anything else is refused before the time check.
  static const std::regex kTimestamp("[0-9]{14}");
  if (!std::regex_match(timestamp, kTimestamp)) return "Timestamp form";
  const auto now = mpesa::daraja_timestamp(std::time(nullptr));
  // Five minutes either side of now, compared as text, which for equal-width digit strings follows
  // time order.
  const auto before = mpesa::daraja_timestamp(std::time(nullptr) - 300);
  const auto after = mpesa::daraja_timestamp(std::time(nullptr) + 300);
  if (timestamp < before || timestamp > after) return "Timestamp is not Kenya time now (" + now + ")";
  return "";
}

// Daraja refuses callback addresses that are not https or carry certain words.
std::string callback_problem(const std::string& url) {
  // Returns a reason rather than a flag so callers can add it after the field name in the problem
  // list.
  if (!url.starts_with("https://")) return "is not https: " + url;
  if (const auto word = mpesa::forbidden_callback_word(url); !word.empty()) return "contains \"" + word + "\"";
  return "";
}

}  // namespace

// Serving has begun before the constructor returns. The port is bound first so port_ is known.
// Listening then runs on its own thread, and the constructor waits until the server reports
// running, so tests can call at once.
FakeDaraja::FakeDaraja(const std::filesystem::path& folder, Account account)
    : account_(std::move(account)), ca_file_(folder / "fake-daraja.pem") {
  Credentials creds;
  make_credentials(creds, ca_file_);
  server_ = std::make_unique<httplib::SSLServer>(creds.cert, creds.key);
  server_->Get("/oauth/v1/generate",
               [this](const httplib::Request& req, httplib::Response& res) { handle_token(req, res); });
  server_->Post("/mpesa/stkpush/v1/processrequest",
                [this](const httplib::Request& req, httplib::Response& res) { handle_stk(req, res); });
  server_->Post("/mpesa/stkpushquery/v1/query",
                [this](const httplib::Request& req, httplib::Response& res) { handle_query(req, res); });
  server_->Post("/mpesa/c2b/v1/registerurl",
                [this](const httplib::Request& req, httplib::Response& res) { handle_register(req, res); });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake Daraja cannot bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stopping first makes listen_after_bind return, so the join can finish.
FakeDaraja::~FakeDaraja() {
  server_->stop();
  thread_.join();
}

// Copies under the lock, so tests can read while handlers are still adding entries.
std::vector<std::string> FakeDaraja::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}
std::vector<Json> FakeDaraja::stk_requests() const {
  std::lock_guard lock(mutex_);
  return stk_requests_;
}
std::vector<Json> FakeDaraja::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}
void FakeDaraja::set_expires_in(std::string text) {
  std::lock_guard lock(mutex_);
  expires_in_ = std::move(text);
}
// Later calls carrying any earlier token get 401 until a new token is fetched.
void FakeDaraja::revoke_tokens() {
  std::lock_guard lock(mutex_);
  live_tokens_.clear();
}
// Applies to one push only; handle_stk clears it when it takes it.
void FakeDaraja::refuse_next_stk(std::string message) {
  std::lock_guard lock(mutex_);
  refuse_next_ = std::move(message);
}

// A later answer for the same id replaces the earlier one.
void FakeDaraja::answer_query(const std::string& checkout_request_id, int result_code, std::string desc) {
  std::lock_guard lock(mutex_);
  query_answers_[checkout_request_id] = {result_code, std::move(desc)};
}

void FakeDaraja::refuse_query(const std::string& checkout_request_id) {
  std::lock_guard lock(mutex_);
  refused_queries_.insert(checkout_request_id);
}

std::vector<Json> FakeDaraja::queries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

// The query is recorded first. A stored answer wins even when the id is also refused; without an
// answer, a refused id gets 400 and any other id gets the still-processing 500.
void FakeDaraja::handle_query(const httplib::Request& req, httplib::Response& res) {
  const auto body = checked_body(req, res, kStkCall, "stk query", [this](const Json& fields, Problems& wrong) {
    check_password(fields, wrong);
    if (text(fields, "CheckoutRequestID").empty()) wrong.push_back("CheckoutRequestID");
  });
  if (!body) return;
  const auto checkout = text(*body, "CheckoutRequestID");
  std::optional<std::pair<int, std::string>> answer;
  bool refused = false;
  {
    std::lock_guard lock(mutex_);
    queries_.push_back(*body);
    if (const auto it = query_answers_.find(checkout); it != query_answers_.end()) answer = it->second;
    refused = refused_queries_.contains(checkout);
  }
  if (refused && !answer) {
    res.status = 400;
    res.set_content(R"({"errorCode":"400.002.02","errorMessage":"Bad Request - Invalid CheckoutRequestID"})",
                    "application/json");
    return;
  }
  if (!answer) {
    // What Daraja says while the guest has not answered.
    res.status = 500;
    res.set_content(R"({"errorCode":"500.001.1001","errorMessage":"The transaction is being processed"})",
                    "application/json");
    return;
  }
  // Daraja writes the result code of a query as text.
  res.set_content(Json{{"ResponseCode", "0"},
                       {"ResponseDescription", "The service request has been accepted successsfully"},
                       {"MerchantRequestID", "29115-34620561-1"},
                       {"CheckoutRequestID", checkout},
                       {"ResultCode", std::to_string(answer->first)},
                       {"ResultDesc", answer->second}}
                      .dump(),
                  "application/json");
}

void FakeDaraja::problem(std::string text) {
  std::lock_guard lock(mutex_);
  problems_.push_back(std::move(text));
}

// Accepts any token issued so far and not revoked since; anything else gets 401 before the body is
// read.
bool FakeDaraja::bearer_ok(const httplib::Request& req, httplib::Response& res) {
  const auto header = req.get_header_value("Authorization");
  {
    std::lock_guard lock(mutex_);
    for (const auto& token : live_tokens_) {
      if (header == "Bearer " + token) return true;
    }
  }
  res.status = 401;
  res.set_content(R"({"errorCode":"404.001.04","errorMessage":"Invalid Access Token"})", "application/json");
  return false;
}

// Problems are collected rather than stopping at the first, so one bad request records all of
// them; a bearer failure returns before any check and records no problem.
std::optional<Json> FakeDaraja::checked_body(const httplib::Request& req, httplib::Response& res,
                                             const Refusal& refusal, const char* call,
                                             const std::function<void(const Json&, Problems&)>& check) {
  if (!bearer_ok(req, res)) return std::nullopt;
  // Parsing without exceptions gives a discarded value for bad JSON, which is not an object and so
  // is reported.
  auto body = Json::parse(req.body, nullptr, false);
  Problems wrong;
  if (req.get_header_value("Content-Type").find("application/json") == std::string::npos) {
    wrong.push_back("Content-Type is not JSON");
  }
  if (body.is_object()) {
    check(body, wrong);
  } else {
    wrong.push_back("body is not a JSON object");
  }
  for (const auto& w : wrong) problem(std::string(call) + ": " + w);
  if (wrong.empty()) return body;
  res.status = 400;
  // The message is the route's refusal prefix followed by the first problem only.
  res.set_content(Json{{"errorCode", refusal.code}, {"errorMessage", refusal.message + wrong[0]}}.dump(),
                  "application/json");
  return std::nullopt;
}

// The Password must equal what stk_password derives from the account's short code and pass key and
// the request's own Timestamp.
void FakeDaraja::check_password(const Json& body, Problems& wrong) const {
  const auto timestamp = text(body, "Timestamp");
  if (text(body, "BusinessShortCode") != account_.short_code) wrong.push_back("BusinessShortCode");
  if (const auto p = timestamp_problem(timestamp); !p.empty()) wrong.push_back(p);
  if (text(body, "Password") != mpesa::stk_password(account_.short_code, account_.pass_key, timestamp)) {
    wrong.push_back("Password");
  }
}

// Expects Basic credentials built from base64 of key:secret. A wrong grant type is only recorded,
// while wrong credentials are also refused with 400. Tokens are numbered by the count of all
// calls, refused ones included, so a refused first call followed by a good one issues tok2.
void FakeDaraja::handle_token(const httplib::Request& req, httplib::Response& res) {
  ++token_calls_;
  const auto expected = "Basic " + mpesa::base64(account_.consumer_key + ":" + account_.consumer_secret);
  if (req.get_param_value("grant_type") != "client_credentials") problem("token: grant_type is not client_credentials");
  if (req.get_header_value("Authorization") != expected) {
    problem("token: wrong Basic credentials");
    res.status = 400;
    res.set_content(R"({"errorCode":"400.008.01","errorMessage":"Invalid Authentication passed"})", "application/json");
    return;
  }
  std::lock_guard lock(mutex_);
  const auto token = "tok" + std::to_string(token_calls_.load());
  live_tokens_.push_back(token);
  res.set_content(Json{{"access_token", token}, {"expires_in", expires_in_}}.dump(), "application/json");
}

void FakeDaraja::handle_stk(const httplib::Request& req, httplib::Response& res) {
  const auto body = checked_body(req, res, kStkCall, "stk push", [this](const Json& fields, Problems& wrong) {
    // 254, then 7 or 1, then eight more digits.
    static const std::regex kPhone("2547[0-9]{8}|2541[0-9]{8}");
    check_password(fields, wrong);
    const auto type = text(fields, "TransactionType");
    if (type != mpesa::kPayBill && type != mpesa::kBuyGoods) wrong.push_back("TransactionType");
    // Must be a JSON integer of at least 1, so 10.5, "10" and 0 are all refused.
    if (!fields.contains("Amount") || !fields["Amount"].is_number_integer() || fields["Amount"].get<long long>() < 1) {
      wrong.push_back("Amount must be a whole number of shillings from 1");
    }
    if (!std::regex_match(text(fields, "PhoneNumber"), kPhone)) wrong.push_back("PhoneNumber form");
    if (text(fields, "PartyA") != text(fields, "PhoneNumber")) wrong.push_back("PartyA differs from PhoneNumber");
    if (text(fields, "PartyB") != account_.short_code) wrong.push_back("PartyB");
    if (const auto p = callback_problem(text(fields, "CallBackURL")); !p.empty()) wrong.push_back("CallBackURL " + p);
    const auto reference = text(fields, "AccountReference");
    if (reference.empty() || reference.size() > mpesa::kMaxAccountReference) wrong.push_back("AccountReference");
    if (!is_text(fields, "TransactionDesc")) wrong.push_back("TransactionDesc");
  });
  if (!body) return;
  std::string refusal;
  {
    std::lock_guard lock(mutex_);
    stk_requests_.push_back(*body);
    // The refusal is taken and cleared in one step under the lock, so only one push gets it.
    refusal = std::exchange(refuse_next_, "");
  }
  if (!refusal.empty()) {
    res.status = 500;
    res.set_content(Json{{"errorCode", "500.001.1001"}, {"errorMessage", refusal}}.dump(), "application/json");
    return;
  }
  // n counts every recorded push, this one and refused ones included, so the first push gets ids
  // ending in 1 and each later push a new suffix.
  const auto n = std::to_string(stk_requests().size());
  res.set_content(Json{{"MerchantRequestID", "29115-34620561-" + n},
                       {"CheckoutRequestID", "ws_CO_191220191020363925" + n},
                       {"ResponseCode", "0"},
                       {"ResponseDescription", "Success. Request accepted for processing"},
                       {"CustomerMessage", "Success. Request accepted for processing"}}
                      .dump(),
                  "application/json");
}

// Checks the short code, a ResponseType of Completed or Cancelled, and both callback addresses,
// then records the registration.
void FakeDaraja::handle_register(const httplib::Request& req, httplib::Response& res) {
  const auto body = checked_body(req, res, kRegisterCall, "register", [this](const Json& fields, Problems& wrong) {
    if (text(fields, "ShortCode") != account_.short_code) wrong.push_back("ShortCode");
    const auto type = text(fields, "ResponseType");
    if (type != "Completed" && type != "Cancelled") wrong.push_back("ResponseType");
    for (const char* key : {"ConfirmationURL", "ValidationURL"}) {
      if (const auto p = callback_problem(text(fields, key)); !p.empty()) wrong.push_back(std::string(key) + " " + p);
    }
  });
  if (!body) return;
  {
    std::lock_guard lock(mutex_);
    registrations_.push_back(*body);
  }
  // A fixed success answer, the same for every registration that passes the checks.
  res.set_content(R"({"OriginatorCoversationID":"7619-37765134-1","ResponseCode":"0","ResponseDescription":"success"})",
                  "application/json");
}

}  // namespace brimhale::testing
