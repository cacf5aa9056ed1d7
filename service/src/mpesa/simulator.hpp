#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mpesa/client.hpp"

namespace brimhale::mpesa {

// Stands in for Daraja when no credentials are set, so the whole payment
// flow runs on one machine. It accepts every well-formed prompt and, after
// `delay`, posts the STK callback to the prompt's CallBackURL: a success with
// a made-up receipt, or a failure for the numbers simulated_failure() names.
// Queried after that, it says how the prompt ended; before, that the guest
// has not answered yet.
class Simulator : public Client {
 public:
  // Posts a callback body to an address; by default over HTTP(S) with libcurl.
  using Deliver = std::function<void(const std::string& url, const Json& body)>;

  explicit Simulator(std::chrono::milliseconds delay, Deliver deliver = {});
  ~Simulator() override;

  Outcome<StkAccepted> stk_push(const StkPush& push) override;
  StkQueryAnswer stk_query(const std::string& checkout_request_id) override;
  Outcome<std::string> register_c2b(const C2bRegistration& registration) override;
  bool simulated() const override { return true; }

  // The rule: a number ending in 000 is cancelled by the user (ResultCode
  // 1032); every other number pays.
  static bool simulated_failure(const std::string& phone);

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::string url;
    Json body;
  };
  // How a prompt will end, and from when it has.
  struct Decided {
    std::chrono::steady_clock::time_point due;
    std::int64_t result_code = 0;
    std::string result_desc;
  };
  void run();

  std::chrono::milliseconds delay_;
  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Pending> pending_;
  std::map<std::string, Decided> outcomes_;  // by checkout id, for an hour after they are due
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace brimhale::mpesa
