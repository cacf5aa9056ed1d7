// The update facility's HTTP client against an HTTPS server of ours on
// loopback, whose certificate authority is made for each run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "updater/check.hpp"
#include "updater/curl_transport.hpp"
#include "updater/download.hpp"
#include "updater_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brimhale::updater;
using brimhale::updater::test::run;
using nlohmann::json;

constexpr std::size_t kPackageSize = 3 * 1024 * 1024 + 17;
constexpr std::size_t kServerPiece = 7 * 1024;

int unused_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class UpdateServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path folder = fs::path(BRIMHALE_TEST_CA_FILE).parent_path();
    test::make_localhost_certificates(BRIMHALE_OPENSSL, folder, BRIMHALE_TEST_CA_FILE, "Brimhale updater test CA");
    signer_ = new test::Signer();
    package_ = new std::vector<std::uint8_t>(kPackageSize);
    (*package_)[0] = 'M';
    (*package_)[1] = 'Z';
    for (std::size_t i = 2; i < package_->size(); ++i) (*package_)[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    signature_ = new std::string(signer_->release_signature(*package_));

    server_ = new httplib::SSLServer((folder / "server.pem").c_str(), (folder / "server.key").c_str());
    serve();
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = new std::thread([] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  static void TearDownTestSuite() {
    server_->stop();
    thread_->join();
    delete thread_;
    delete server_;
    delete signer_;
    delete package_;
    delete signature_;
  }

  static std::string url(const std::string& path, const std::string& host = "localhost") {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

  static void serve() {
    server_->Get("/none/latest.json", [](const auto&, auto& res) { res.status = 204; });
    server_->Get("/broken/latest.json", [](const auto&, auto& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server_->Get("/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(seen_mutex_);
        seen_accept_ = req.get_header_value("Accept");
        seen_agent_ = req.get_header_value("User-Agent");
        seen_property_ = req.get_header_value("x-property");
      }
      std::string package_path = "/";
      package_path.append(req.get_param_value("package"));
      const json manifest = {
          {"version", "0.1.2"},
          {"pub_date", "2024-05-01T12:00:00Z"},
          {"platforms", {{"windows-x86_64", {{"url", url(package_path)}, {"signature", *signature_}}}}}};
      res.set_content(manifest.dump(), "application/json");
    });
    server_->Get("/moved/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      std::string target = "/latest.json?package=";
      target.append(req.get_param_value("package"));
      res.set_redirect(target);
    });
    // Sized: Content-Length is declared; the body goes out in many pieces.
    server_->Get("/package", [](const auto&, httplib::Response& res) {
      res.set_content_provider(package_->size(), "application/octet-stream",
                               [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 const std::size_t n = std::min(length, kServerPiece);
                                 sink.write(reinterpret_cast<const char*>(package_->data() + offset), n);
                                 return true;
                               });
    });
    // Chunked: no Content-Length at all.
    server_->Get("/package-chunked", [](const auto&, httplib::Response& res) {
      auto offset = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider("application/octet-stream", [offset](std::size_t, httplib::DataSink& sink) {
        if (*offset == package_->size()) {
          sink.done();
          return true;
        }
        const std::size_t n = std::min(kServerPiece, package_->size() - *offset);
        sink.write(reinterpret_cast<const char*>(package_->data() + *offset), n);
        *offset += n;
        return true;
      });
    });
    server_->Get("/package-missing", [](const auto&, auto& res) { res.status = 404; });
  }

  brimhale::Result<std::optional<FoundUpdate>> check(std::vector<std::string> endpoints, CheckOptions options = {}) {
    brimhale::UpdaterPluginSettings settings;
    settings.endpoints = std::move(endpoints);
    settings.pubkey = signer_->configured_key();
    UpdaterEnvironment environment{"Brimhale OS", parse_version("0.1.1").take(), {}, "/opt/brimhale"};
    return check_for_update(settings, environment, options, *transport_);
  }

  std::unique_ptr<HttpTransport> transport_ = make_curl_transport({false, false, false, "brimhale-updater/test"});
  static inline httplib::SSLServer* server_ = nullptr;
  static inline std::thread* thread_ = nullptr;
  static inline int port_ = 0;
  static inline test::Signer* signer_ = nullptr;
  static inline std::vector<std::uint8_t>* package_ = nullptr;
  static inline std::string* signature_ = nullptr;
  static inline std::mutex seen_mutex_;
  static inline std::string seen_accept_, seen_agent_, seen_property_;
};

TEST_F(UpdateServer, NoContentMeansNoUpdate) {
  const auto result = check({url("/none/latest.json"), url("/latest.json?package=package")});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result.value());
}

TEST_F(UpdateServer, ServerErrorThenNothingGivesTheNoReleaseText) {
  const auto result = check({url("/broken/latest.json")});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kNoValidRelease);
}

TEST_F(UpdateServer, RefusedConnectionGivesTheClientText) {
  const auto result = check({"https://localhost:" + std::to_string(unused_port()) + "/latest.json"});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("Failed to connect"), std::string::npos) << result.error();
  EXPECT_NE(result.error().find(kNoValidRelease), 0u);
}

TEST_F(UpdateServer, AnotherHostNameIsRefused) {
  // The certificate names "localhost" only; the same server under its address is refused.
  const auto result = check({url("/latest.json?package=package", "127.0.0.1")});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("no alternative certificate subject name matches"), std::string::npos)
      << result.error();
}

TEST_F(UpdateServer, FollowsARedirectAndSendsItsHeaders) {
  CheckOptions options;
  options.headers = {{"x-property", "lakeside"}};
  const auto result = check({url("/moved/latest.json?package=package")}, options);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result.value());
  EXPECT_EQ(to_string(result.value()->version), "0.1.2");
  std::lock_guard lock(seen_mutex_);
  EXPECT_EQ(seen_accept_, "application/json");
  EXPECT_EQ(seen_agent_, "brimhale-updater/test");
  EXPECT_EQ(seen_property_, "lakeside");
}

TEST_F(UpdateServer, PackageOfManyPiecesWithItsLength) {
  const auto found = check({url("/latest.json?package=package")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  std::vector<json> events;
  const auto bytes = download_package(*found.value(), {}, signer_->configured_key(), *transport_,
                                      [&](const json& e) { events.push_back(e); });
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value(), *package_);
  ASSERT_GT(events.size(), 10u);
  EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", kPackageSize}}}}));
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  std::size_t total = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i]["event"], "Progress");
    total += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(total, kPackageSize);
}

TEST_F(UpdateServer, PackageWithoutLength) {
  const auto found = check({url("/latest.json?package=package-chunked")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  std::vector<json> events;
  const auto bytes = download_package(*found.value(), {}, signer_->configured_key(), *transport_,
                                      [&](const json& e) { events.push_back(e); });
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value(), *package_);
  EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}));
}

TEST_F(UpdateServer, MissingPackageGivesItsStatus) {
  const auto found = check({url("/latest.json?package=package-missing")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  std::vector<json> events;
  const auto bytes = download_package(*found.value(), {}, signer_->configured_key(), *transport_,
                                      [&](const json& e) { events.push_back(e); });
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "`Download request failed with status: 404 Not Found`");
  EXPECT_TRUE(events.empty());
}

TEST_F(UpdateServer, ARequestAfterAStoppedOneOnTheSameClientIsWhole) {
  // The client keeps its handles between requests: one given back mid-body
  // or after a refusal must leave nothing behind for the next request.
  const auto found = check({url("/latest.json?package=package")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  for (int round = 0; round < 3; ++round) {
    std::size_t seen = 0;
    const auto stopped = transport_->get(
        HttpRequest{url("/package"), {}, std::nullopt, std::nullopt}, [](const HttpHead&) { return true; },
        [&seen](std::span<const std::uint8_t> piece) {
          seen += piece.size();
          return seen < 100'000;
        });
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_LT(seen, kPackageSize);
    const auto missing = transport_->get(
        HttpRequest{url("/package-missing"), {}, std::nullopt, std::nullopt}, [](const HttpHead&) { return false; },
        [](std::span<const std::uint8_t>) { return true; });
    ASSERT_TRUE(missing.ok()) << missing.error();
    EXPECT_EQ(missing.value().status, 404);
    const auto bytes = download_package(*found.value(), {}, signer_->configured_key(), *transport_, [](const json&) {});
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_TRUE(bytes.value() == *package_);
  }
}

TEST_F(UpdateServer, PlainHttpIsRefusedByTheClient) {
  const auto result = check({"http://localhost:" + std::to_string(port_) + "/latest.json"});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("Protocol \"http\" not supported"), std::string::npos) << result.error();
}

}  // namespace
