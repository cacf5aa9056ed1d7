#pragma once
// The loopback server the fixture page reports to. Answers CORS preflights
// for any origin and records the origin each report came from.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace brimhale::testing {

struct Report {
  nlohmann::json body;
  std::string origin;
  bool preflighted = false;
};

class ReportServer {
 public:
  explicit ReportServer(int port);
  ~ReportServer();
  ReportServer(const ReportServer&) = delete;
  ReportServer& operator=(const ReportServer&) = delete;

  // Runs before the report `name` is answered (the page waits for the answer).
  void before_answering(const std::string& name, std::function<void()> action);
  std::optional<Report> wait_for(const std::string& name, std::chrono::milliseconds limit);
  // Drops what arrived under `name`, so that the next wait waits for a new one.
  void forget(const std::string& name);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, Report> reports_;
  std::map<std::string, std::function<void()>> actions_;
  bool saw_preflight_ = false;
};

}  // namespace brimhale::testing
