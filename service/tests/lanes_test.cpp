// Each kind of request runs on the handler threads of its own lane: with
// every thread of one lane held, the others still answer, and what waits
// for the held lane waits there, not on another lane's threads. Nothing here
// is timed: a request handed to the wrong threads either hangs behind the
// held ones or starts where it should have waited.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "http/router.hpp"
#include "http/server.hpp"
#include "service_fixture.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;

// Far beyond any real wait: reached only when a request went to the wrong threads.
constexpr auto kHung = 20s;

constexpr http::Lane kAllLanes[] = {http::Lane::Quick, http::Lane::Desk, http::Lane::Report, http::Lane::Upload};

// A different number of threads in each lane, so that a request run on
// another lane's threads shows in how many of the held ones start.
unsigned threads_of(http::Lane lane) {
  switch (lane) {
    case http::Lane::Quick:
      return 4;
    case http::Lane::Desk:
      return 3;
    case http::Lane::Report:
      return 2;
    case http::Lane::Upload:
      break;
  }
  return 1;
}

class NoTokens final : public http::TokenVerifier {
 public:
  std::optional<http::Caller> verify(const std::string&) const override { return std::nullopt; }
};

// A gate the handlers of one lane wait at until it opens.
class Gate {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  bool wait_for_entered(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHung, [&] { return entered_ >= n; });
  }
  int entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool open_ = false;
};

const char* name_of(http::Lane lane) {
  switch (lane) {
    case http::Lane::Quick:
      return "quick";
    case http::Lane::Desk:
      return "desk";
    case http::Lane::Report:
      return "report";
    case http::Lane::Upload:
      return "upload";
  }
  return "?";
}

class Lanes : public ::testing::TestWithParam<http::Lane> {
 protected:
  Lanes() : router_(tokens_, {}, "a-callback-secret-of-at-least-32-characters") {
    for (const auto lane : kAllLanes) {
      router_.api(
          "GET", std::string("/") + name_of(lane), http::kPublic,
          [this, lane](http::Context&) {
            if (lane == GetParam()) gate_.enter();
            return http::Reply::ok({{"lane", name_of(lane)}});
          },
          http::kJsonBodyLimit, lane);
    }
    http::ServerLimits limits;
    limits.handler_threads = threads_of(http::Lane::Quick);
    limits.desk_threads = threads_of(http::Lane::Desk);
    limits.report_threads = threads_of(http::Lane::Report);
    limits.upload_threads = threads_of(http::Lane::Upload);
    server_ = std::make_unique<http::Server>(router_, http::Cors(std::vector<std::string>{}), limits);
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->run(); });
    server_->wait_until_ready();
  }
  ~Lanes() override {
    gate_.open();
    for (auto& h : held_) h.wait();
    server_->stop();
    thread_.join();
  }

  httplib::Result get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(kHung);
    return client.Get(std::string(http::kApiPrefix) + path);
  }

  NoTokens tokens_;
  http::Router router_;
  std::unique_ptr<http::Server> server_;
  int port_ = 0;
  std::thread thread_;
  Gate gate_;
  std::vector<std::future<httplib::Result>> held_;
};

TEST_P(Lanes, WithOneLaneHeldTheOthersAnswerAndItsOwnWorkWaitsThere) {
  const auto held = GetParam();
  const auto threads = static_cast<int>(threads_of(held));
  // Every thread of the held lane, and one more request queued behind them.
  for (int i = 0; i < threads + 1; ++i) {
    held_.push_back(std::async(std::launch::async, [this, held] { return get(std::string("/") + name_of(held)); }));
  }
  ASSERT_TRUE(gate_.wait_for_entered(threads)) << "the held lane's threads took its requests";
  for (const auto lane : kAllLanes) {
    if (lane == held) continue;
    for (int round = 0; round < 3; ++round) {
      const auto a = get(std::string("/") + name_of(lane));
      ASSERT_TRUE(a) << name_of(lane) << " behind a held " << name_of(held) << " lane";
      EXPECT_EQ(a->status, 200);
      EXPECT_EQ(nlohmann::json::parse(a->body)["data"]["lane"], name_of(lane));
    }
  }
  EXPECT_EQ(gate_.entered(), threads) << "the queued request waited for its own lane";
  gate_.open();
  for (auto& h : held_) {
    const auto a = h.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
  }
  held_.clear();
  EXPECT_EQ(gate_.entered(), threads + 1);
}

INSTANTIATE_TEST_SUITE_P(EachLaneHeld, Lanes, ::testing::ValuesIn(kAllLanes),
                         [](const auto& info) { return std::string(name_of(info.param)); });

// The service's own routes: the reports on their lane, the desk's lists
// (the bookings list, its search and filters, the dashboard's counts) on
// theirs, everything else on the quick lane.
using ServiceLanes = ServiceTest;

TEST_F(ServiceLanes, EachRouteRunsOnTheLaneOfItsKind) {
  const struct {
    const char* method;
    const char* path;
    http::Lane lane;
  } cases[] = {
      {"GET", "/api/v1/admin/reports/occupancy", http::Lane::Report},
      {"GET", "/api/v1/admin/reports/revenue", http::Lane::Report},
      {"GET", "/api/v1/admin/bookings", http::Lane::Desk},
      {"GET", "/api/v1/admin/bookings/some-id", http::Lane::Quick},
      {"PATCH", "/api/v1/admin/bookings/some-id/status", http::Lane::Quick},
      {"POST", "/api/v1/admin/bookings/manual", http::Lane::Quick},
      {"POST", "/api/v1/auth/login", http::Lane::Quick},
      {"GET", "/api/v1/admin/rooms", http::Lane::Quick},
      {"GET", "/api/v1/admin/staff/pending", http::Lane::Quick},
      {"GET", "/api/v1/", http::Lane::Quick},
  };
  const auto& router = running_->service().router();
  for (const auto& c : cases) {
    EXPECT_EQ(name_of(router.traits(c.method, c.path).lane), std::string(name_of(c.lane))) << c.method << " " << c.path;
  }
}

}  // namespace
}  // namespace brimhale::testing
