#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace brimhale::testing {

// Daraja as the client sees it, over TLS on loopback with a certificate made
// for the run. Every request is checked against the form Daraja demands;
// whatever is wrong lands in problems() and is answered 400 as Daraja would.
class FakeDaraja {
 public:
  struct Account {
    std::string consumer_key = "test-consumer-key";
    std::string consumer_secret = "test-consumer-secret";
    std::string short_code = "174379";
    std::string pass_key = "test-pass-key-bfb279f9aa9bdbcf";
  };

  explicit FakeDaraja(const std::filesystem::path& folder) : FakeDaraja(folder, Account()) {}
  FakeDaraja(const std::filesystem::path& folder, Account account);
  ~FakeDaraja();

  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // The PEM of the run's certificate, to trust it.
  const std::filesystem::path& ca_file() const { return ca_file_; }
  const Account& account() const { return account_; }

  std::vector<std::string> problems() const;
  std::vector<nlohmann::json> stk_requests() const;
  std::vector<nlohmann::json> registrations() const;
  int token_calls() const { return token_calls_; }

  // What the next token answers say about their lifetime ("3599" by default).
  void set_expires_in(std::string text);
  // Makes every issued token stale at once, as if Daraja had dropped it.
  void revoke_tokens();
  // The next STK push is refused with this Daraja error message.
  void refuse_next_stk(std::string message);
  // What a query for the prompt answers from now on; until this is set it
  // answers as Daraja does while the guest has not answered (500,
  // "The transaction is being processed").
  void answer_query(const std::string& checkout_request_id, int result_code, std::string desc);
  // From now on the query about the prompt is refused as a bad request.
  void refuse_query(const std::string& checkout_request_id);
  std::vector<nlohmann::json> queries() const;

 private:
  using Problems = std::vector<std::string>;
  // How Daraja words a refused request: its error code and the words before the first fault.
  struct Refusal {
    const char* code;
    std::string message;
  };
  inline static const Refusal kStkCall{"400.002.02", "Bad Request - Invalid "};
  inline static const Refusal kRegisterCall{"400.003.01", "Invalid "};

  void problem(std::string text);
  // The opening every call shares: a live token, a JSON object, then the
  // call's own field checks. A fault is kept in problems() and answered 400
  // in Daraja's words, and nothing is returned.
  std::optional<nlohmann::json> checked_body(const httplib::Request& req, httplib::Response& res,
                                             const Refusal& refusal, const char* call,
                                             const std::function<void(const nlohmann::json&, Problems&)>& check);
  // The short code, the timestamp and the password made of the two.
  void check_password(const nlohmann::json& body, Problems& wrong) const;
  // False, with Daraja's 401 written, without a live token.
  bool bearer_ok(const httplib::Request& req, httplib::Response& res);
  void handle_token(const httplib::Request& req, httplib::Response& res);
  void handle_stk(const httplib::Request& req, httplib::Response& res);
  void handle_register(const httplib::Request& req, httplib::Response& res);
  void handle_query(const httplib::Request& req, httplib::Response& res);

  Account account_;
  std::filesystem::path ca_file_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<std::string> problems_;
  std::vector<nlohmann::json> stk_requests_;
  std::vector<nlohmann::json> registrations_;
  std::vector<nlohmann::json> queries_;
  std::map<std::string, std::pair<int, std::string>> query_answers_;
  std::set<std::string> refused_queries_;
  std::vector<std::string> live_tokens_;
  std::string expires_in_ = "3599";
  std::string refuse_next_;
  std::atomic<int> token_calls_{0};
};

}  // namespace brimhale::testing
