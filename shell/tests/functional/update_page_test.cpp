// A shell build whose update endpoint is an HTTPS server of the test's on
// loopback: a page that goes away while its check waits, and the checks of
// the page that takes its place.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "display_session.hpp"
#include "report_server.hpp"
#include "shell_process.hpp"
#include "updater_test_support.hpp"
#include "x11_probe.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Far longer than the page waits for an answer.
constexpr auto kLongestStall = 45s;

// The first manifest request gets its head and then a space a second (no
// client limit ends that before the page stops waiting); the rest get 204.
class StallingUpdateServer {
 public:
  StallingUpdateServer() {
    const std::filesystem::path ca = BRIMHALE_FIXTURE_UPDATE_CA;
    updater::test::make_localhost_certificates(BRIMHALE_OPENSSL, ca.parent_path(), ca.string(),
                                               "Brimhale update page test CA");
    server_ = std::make_unique<httplib::SSLServer>((ca.parent_path() / "server.pem").c_str(),
                                                   (ca.parent_path() / "server.key").c_str());
    server_->Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      if (requests_.fetch_add(1) > 0) {
        res.status = 204;
        return;
      }
      res.set_chunked_content_provider("application/json", [this](std::size_t, httplib::DataSink& sink) {
        const auto until = std::chrono::steady_clock::now() + kLongestStall;
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(1s);
          if (!sink.write(" ", 1)) {
            client_left_ = true;
            return false;
          }
        }
        sink.done();
        return true;
      });
    });
    if (!server_->bind_to_port("127.0.0.1", BRIMHALE_TEST_UPDATE_PORT))
      throw std::runtime_error("cannot listen on the update port " + std::to_string(BRIMHALE_TEST_UPDATE_PORT));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  ~StallingUpdateServer() {
    stopping_ = true;
    server_->stop();
    thread_.join();
  }
  StallingUpdateServer(const StallingUpdateServer&) = delete;
  StallingUpdateServer& operator=(const StallingUpdateServer&) = delete;

  [[nodiscard]] int requests() const { return requests_; }
  [[nodiscard]] bool client_left() const { return client_left_; }

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::atomic<int> requests_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> client_left_ = false;
};

json resolved(json value) {
  return {{"state", "resolved"}, {"value", std::move(value)}};
}

TEST(UpdatePage, AReloadDuringAStalledCheckLeavesTheNewPagesChecksToBeAnswered) {
  TestHome home("update-page");
  StallingUpdateServer updates;
  ReportServer server(BRIMHALE_TEST_REPORT_PORT);
  // The page loads again only once its first check has reached the server.
  server.before_answering("stalled", [&] { wait_until(20s, [&] { return updates.requests() > 0; }); });
  X11Probe x;
  ShellProcess shell(BRIMHALE_SHELL_FIXTURE_UPDATE, home, "fixture-update");

  ASSERT_TRUE(server.wait_for("stalled", 60s)) << shell.standard_error();
  const auto reloaded = server.wait_for("reloaded", 40s);
  ASSERT_TRUE(reloaded) << "the reloaded page did not report; stderr:\n" << shell.standard_error();
  EXPECT_EQ(reloaded->body.at("load"), 2);
  // Both checks of the new page are answered: the server has nothing newer.
  EXPECT_EQ(reloaded->body.at("first"), resolved(nullptr));
  EXPECT_EQ(reloaded->body.at("second"), resolved(nullptr));
  EXPECT_EQ(updates.requests(), 3);
  // The old page's check was given up, not waited out.
  EXPECT_TRUE(wait_until(5s, [&] { return updates.client_left(); }));

  for (auto window : x.windows_titled("Brimhale OS")) x.request_close(window);
  EXPECT_EQ(shell.wait_for_exit(15s), 0);
}

}  // namespace
}  // namespace brimhale::testing
