// The update facility's HTTP client against an HTTPS server of ours on
// loopback, whose certificate authority is made for each run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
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

// 3 MiB plus 17 bytes, so the package does not end on a whole server piece: 3,145,745 bytes at
// 7,168 a piece give 438 full pieces and a last one of 6,161 bytes.
constexpr std::size_t kPackageSize = 3 * 1024 * 1024 + 17;
// The most any package provider writes in one call, so one package reaches the client in hundreds
// of writes and the download reports many Progress events.
constexpr std::size_t kServerPiece = 7 * 1024;
// The bound the tests give a package without a length: the server's
// endless package goes far past it.
constexpr std::uint64_t kTestPackageCeiling = 8 * 1024 * 1024;
// Eight times the test ceiling. The endless providers stop here even if the client never stops
// reading, so a client that ignores its limit still ends instead of hanging the suite.
constexpr std::uint64_t kEndlessBytes = 64 * 1024 * 1024;
// A stalled or dripping answer gives up after this; a client without time
// limits of its own sees it end.
constexpr auto kLongestStall = std::chrono::seconds(20);
// 200 bytes a second: twice the impatient client's low-speed limit.
constexpr std::size_t kDripPiece = 40;

// A manifest offering 0.1.2 with one more member nested `depth` levels deep.
std::string deep_manifest(std::size_t depth, const std::string& version) {
  // The member holds `depth` opening brackets and then as many closing ones. For example, depth 2
  // gives "extra":[[]]}. With the outer object, a depth of 60 nests 61 levels.
  return R"({"version":")" + version + R"(","url":"https://localhost/p","signature":"c2ln","extra":)" +
         std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Binding to port 0 on loopback makes the kernel choose a free port, which getsockname reads back.
// Once the socket is closed nothing listens there, so a connection to that port is refused.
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

// One HTTPS server on loopback is shared by every test in the suite and lives in static members.
// The limits and the two curl transports are made anew for each test, so a test that changes
// limits_ leaves the next test untouched.
class UpdateServer : public testing::Test {
 protected:
  // The steps must run in this order. The certificates come first because the server reads
  // server.pem and server.key. The package and its signature come before serve() because the
  // handlers use them. The routes are registered before listening. The wait on is_running keeps
  // the first test from connecting too early.
  static void SetUpTestSuite() {
    const fs::path folder = fs::path(BRIMHALE_TEST_CA_FILE).parent_path();
    test::make_localhost_certificates(BRIMHALE_OPENSSL, folder, BRIMHALE_TEST_CA_FILE, "Brimhale updater test CA");
    signer_ = new test::Signer();
    package_ = new std::vector<std::uint8_t>(kPackageSize);
    (*package_)[0] = 'M';
    (*package_)[1] = 'Z';
    // A fixed pattern, so a piece that is lost, repeated or out of place changes the bytes the
    // tests compare. The i >> 9 term shifts the pattern every 512 bytes so it does not repeat
    // every 256. For example, i = 2 gives 62 and i = 512 gives 15,873 mod 256 = 1.
    for (std::size_t i = 2; i < package_->size(); ++i) (*package_)[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    // The signature over the whole package. Every manifest handler hands it out, so downloads from
    // /package, /package-chunked and the drip routes all verify against the same bytes.
    signature_ = new std::string(signer_->release_signature(*package_));

    server_ = new httplib::SSLServer((folder / "server.pem").c_str(), (folder / "server.key").c_str());
    serve();
    // Returns the port the kernel chose. url() and the plain-HTTP test build their addresses from
    // it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = new std::thread([] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stopping_ is set before stop() so the stall, drip and endless providers leave their loops at
  // once. Without it, join() could wait up to kLongestStall for a provider still running on the
  // server thread. The objects are deleted only after the thread has ended.
  static void TearDownTestSuite() {
    stopping_ = true;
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
    // A 204 from an endpoint ends the check with no update. The first test below shows that the
    // next endpoint is not tried.
    server_->Get("/none/latest.json", [](const auto&, auto& res) { res.status = 204; });
    server_->Get("/broken/latest.json", [](const auto&, auto& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    // Runs on the server's thread while the test thread reads the seen_ strings, hence the lock
    // around both.
    server_->Get("/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(seen_mutex_);
        seen_accept_ = req.get_header_value("Accept");
        seen_agent_ = req.get_header_value("User-Agent");
        seen_property_ = req.get_header_value("x-property");
      }
      // The package query names the package route. For example, ?package=package-chunked puts
      // url("/package-chunked") in the manifest, so one manifest route serves each download test.
      std::string package_path = "/";
      package_path.append(req.get_param_value("package"));
      const json manifest = {
          {"version", "0.1.2"},
          {"pub_date", "2024-05-01T12:00:00Z"},
          {"platforms", {{"windows-x86_64", {{"url", url(package_path)}, {"signature", *signature_}}}}}};
      res.set_content(manifest.dump(), "application/json");
    });
    server_->Get("/to-plain/latest.json", [](const auto&, httplib::Response& res) {
      // Sends the client from HTTPS to plain HTTP on the same port. The client must refuse this
      // redirect rather than follow it.
      res.set_redirect("http://localhost:" + std::to_string(port_) + "/latest.json?package=package");
    });
    server_->Get("/moved/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      std::string target = "/latest.json?package=";
      target.append(req.get_param_value("package"));
      // A relative target, so the client keeps the scheme, host and port and carries the package
      // query over to /latest.json.
      res.set_redirect(target);
    });
    // Sized: Content-Length is declared; the body goes out in many pieces.
    server_->Get("/package", [](const auto&, httplib::Response& res) {
      // A declared Content-Length with a provider that writes at most one server piece from the
      // given offset. httplib calls it again at the next offset until the declared length has been
      // sent.
      res.set_content_provider(package_->size(), "application/octet-stream",
                               [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 const std::size_t n = std::min(length, kServerPiece);
                                 sink.write(reinterpret_cast<const char*>(package_->data() + offset), n);
                                 return true;
                               });
    });
    // Chunked: no Content-Length at all.
    server_->Get("/package-chunked", [](const auto&, httplib::Response& res) {
      // A counter for each request, held by a shared pointer so it outlives the handler and every
      // copy of the provider lambda uses the same one. Concurrent requests do not share it.
      auto offset = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider("application/octet-stream", [offset](std::size_t, httplib::DataSink& sink) {
        // Once every package byte has gone out, done() ends the chunked body.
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

    // Hostile or broken servers.
    server_->Get("/deep/latest.json", [](const httplib::Request& req, httplib::Response& res) {
      // The depth and the offered version come from the query, so one route serves both the
      // refused depths and the accepted one.
      const std::size_t depth = std::stoul(req.get_param_value("depth"));
      res.set_content(deep_manifest(depth, req.get_param_value("version")), "application/json");
    });
    server_->Get("/huge/latest.json", [](const auto&, httplib::Response& res) {
      // A 2 MiB notes string is enough to exceed the default manifest size limit, which check()
      // does not change.
      const json manifest = {{"version", "0.1.2"},
                             {"url", url("/package")},
                             {"signature", *signature_},
                             {"notes", std::string(2 * 1024 * 1024, 'n')}};
      res.set_content(manifest.dump(), "application/json");
    });
    // Chunked, and it never closes its string: the client must stop it.
    server_->Get("/endless/latest.json", [](const auto&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
        // The first call writes the 28-byte opening of a notes string that is never closed. Later
        // calls add 64 KiB of 'n' until 64 MiB have gone out or teardown has begun. A write that
        // fails because the client has gone ends the response.
        if (offset == 0) return sink.write(R"({"version":"0.1.2","notes":")", 28);
        if (offset >= kEndlessBytes || stopping_) {
          sink.done();
          return true;
        }
        static const std::string piece(64 * 1024, 'n');
        return sink.write(piece.data(), piece.size());
      });
    });
    // Under the size limit, but its last string never ends.
    server_->Get("/unterminated/latest.json", [](const auto&, httplib::Response& res) {
      // About 900 KiB, under the size limit, so the client reads all of it and fails in the JSON
      // parser instead of on size.
      res.set_content(R"({"version":"0.1.2","notes":")" + std::string(900 * 1024, 'n'), "application/json");
    });
    server_->Get("/endless-package/latest.json", [](const auto&, httplib::Response& res) {
      const json manifest = {{"version", "0.1.2"}, {"url", url("/package-endless")}, {"signature", *signature_}};
      res.set_content(manifest.dump(), "application/json");
    });
    server_->Get("/package-endless", [](const auto&, httplib::Response& res) {
      // Reset for each request, so the test that reads it sees only the bytes of its own download.
      endless_sent_ = 0;
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= kEndlessBytes || stopping_) {
          sink.done();
          return true;
        }
        // Always one full server piece, because the package is far larger than 7 KiB. The same
        // first piece is sent again and again.
        const std::size_t n = std::min(kServerPiece, package_->size());
        // A write that fails, for example once the client has closed the connection, returns false
        // so the count stops at what was actually accepted.
        if (!sink.write(reinterpret_cast<const char*>(package_->data()), n)) return false;
        endless_sent_ += n;
        return true;
      });
    });
    server_->Get("/package-announcing-too-much", [](const auto&, httplib::Response& res) {
      // Declares 8,388,609 bytes, one more than the test ceiling. The client can refuse from the
      // head alone, before any body byte.
      res.set_content_provider(kTestPackageCeiling + 1, "application/octet-stream",
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 const std::size_t n = std::min(length, package_->size());
                                 return sink.write(reinterpret_cast<const char*>(package_->data()), n);
                               });
    });
    // Headers, then nothing; and one byte at a time, slowly.
    server_->Get("/stall/latest.json", [](const auto&, httplib::Response& res) {
      // The head goes out, then the body stays empty for up to kLongestStall, or until teardown
      // begins.
      res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
        stall();
        sink.done();
        return true;
      });
    });
    // One space every 200 ms, about 5 bytes a second and below the impatient client's low-speed
    // limit. The response ends on its own kLongestStall after the request started.
    server_->Get("/drip/latest.json", [](const auto&, httplib::Response& res) {
      const auto started = std::chrono::steady_clock::now();
      res.set_chunked_content_provider("application/json", [started](std::size_t, httplib::DataSink& sink) {
        if (stopping_ || std::chrono::steady_clock::now() - started > kLongestStall) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return sink.write(" ", 1);
      });
    });
    // Steadily twice as fast as the impatient client's low-speed limit, for
    // far longer than any deadline a test sets.
    server_->Get("/drip-above/latest.json", [](const auto&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
        // 40-byte pieces every 200 ms, about 200 bytes a second. That is fast enough that no
        // low-speed limit fires, so only a total deadline ends the transfer.
        return drip_above(offset, kEndlessBytes, sink, [](std::size_t) { return std::string(kDripPiece, ' '); });
      });
    });
    server_->Get("/drip-package/latest.json", [](const auto&, httplib::Response& res) {
      const json manifest = {{"version", "0.1.2"}, {"url", url("/package-drip")}, {"signature", *signature_}};
      res.set_content(manifest.dump(), "application/json");
    });
    server_->Get("/package-drip", [](const auto&, httplib::Response& res) {
      // The full package length is declared but it is dripped at 200 bytes a second. Sending
      // 3,145,745 bytes would take hours, so the client's package deadline ends the transfer
      // first.
      res.set_content_provider(package_->size(), "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 return drip_above(offset, package_->size(), sink, [](std::size_t at) {
                                   return std::string(reinterpret_cast<const char*>(package_->data() + at),
                                                      std::min(kDripPiece, package_->size() - at));
                                 });
                               });
    });
    server_->Get("/stalled-package/latest.json", [](const auto&, httplib::Response& res) {
      const json manifest = {{"version", "0.1.2"}, {"url", url("/package-stall")}, {"signature", *signature_}};
      res.set_content(manifest.dump(), "application/json");
    });
    server_->Get("/package-stall", [](const auto&, httplib::Response& res) {
      res.set_content_provider(package_->size(), "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The first call sends 64 KiB. The next one stalls and then
                                 // returns false, so the client gets a partial body followed by
                                 // silence.
                                 if (offset > 0) {
                                   stall();
                                   return false;
                                 }
                                 return sink.write(reinterpret_cast<const char*>(package_->data()), 64 * 1024);
                               });
    });
  }

  // One piece every 200 ms until `size` bytes or the longest stall.
  template <class Piece>
  static bool drip_above(std::size_t offset, std::size_t size, httplib::DataSink& sink, Piece piece) {
    // offset / kDripPiece counts the pieces sent so far, and times 200 ms it gives the time spent.
    // The cut is just past 20,000 ms. For example, at 4,000 bytes 100 pieces give 20,000, which is
    // not more, so one more piece goes out. At 4,040 bytes, 101 pieces give 20,200 and the body
    // ends.
    if (stopping_ || offset >= size || offset / kDripPiece * 200 > 1000 * kLongestStall.count()) {
      sink.done();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The piece function picks the bytes at this offset. The package variant shortens the last
    // piece so it never reads past the end.
    const std::string bytes = piece(offset);
    return sink.write(bytes.data(), bytes.size());
  }

  // Sleeps in 50 ms steps so that teardown's stopping_ ends the wait quickly instead of after the
  // full kLongestStall.
  static void stall() {
    const auto until = std::chrono::steady_clock::now() + kLongestStall;
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Builds the settings from the given endpoints and the signer's public key. The running version
  // is set to 0.1.1, so a manifest offering 0.1.2 is an update and one offering 0.1.1 is not. The
  // test's limits_ apply, and the default transport is used unless another is given.
  brimhale::Result<std::optional<FoundUpdate>> check(std::vector<std::string> endpoints, CheckOptions options = {},
                                                     HttpTransport* transport = nullptr) {
    brimhale::UpdaterPluginSettings settings;
    settings.endpoints = std::move(endpoints);
    settings.pubkey = signer_->configured_key();
    UpdaterEnvironment environment{"Brimhale OS", parse_version("0.1.1").take(), {}, "/opt/brimhale"};
    environment.limits = limits_;
    return check_for_update(settings, environment, options, transport ? *transport : *transport_);
  }

  // The outcome of a call that a client without limits would wait on far
  // longer than any test should: a test that fails here has hung.
  template <class F>
  static auto within_a_minute(F call) -> decltype(call()) {
    // The task is held by a shared pointer so the detached thread keeps it alive even after the
    // wait gives up. A hung call cannot be cancelled, so the process ends at once. The flush is
    // needed because _Exit does not flush stdio buffers, and without it the failure text could be
    // lost.
    auto task = std::make_shared<std::packaged_task<decltype(call())()>>(std::move(call));
    auto outcome = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (outcome.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer within a minute";
      std::fflush(nullptr);
      std::_Exit(1);
    }
    return outcome.get();
  }

  // Only the package ceiling differs from the TransferLimits defaults. The manifest size limit
  // stays at its default, and the size-limit test builds its expected text from that default.
  TransferLimits limits_ = [] {
    TransferLimits limits;
    limits.package_bytes = kTestPackageCeiling;
    return limits;
  }();
  // Its user agent is the one FollowsARedirectAndSendsItsHeaders expects to see on the server. The
  // impatient transport below uses the same settings plus its own time limits, with a low-speed
  // limit of 100 bytes a second.
  std::unique_ptr<HttpTransport> transport_ = make_curl_transport({false, false, false, "brimhale-updater/test"});
  // Short time limits of its own, so that a stall ends within the test.
  std::unique_ptr<HttpTransport> impatient_ = make_curl_transport(
      {false, false, false, "brimhale-updater/test", std::chrono::milliseconds(1500), 100, std::chrono::seconds(2)});
  // Read by the provider loops on the server thread and set only by teardown.
  static inline std::atomic<bool> stopping_ = false;
  // Written on the server thread and read by the test thread, hence atomic.
  static inline std::atomic<std::size_t> endless_sent_ = 0;
  // These statics are made in SetUpTestSuite and deleted in TearDownTestSuite, so they are valid
  // only while the suite runs.
  static inline httplib::SSLServer* server_ = nullptr;
  static inline std::thread* thread_ = nullptr;
  static inline int port_ = 0;
  static inline test::Signer* signer_ = nullptr;
  static inline std::vector<std::uint8_t>* package_ = nullptr;
  static inline std::string* signature_ = nullptr;
  // Guards the three seen_ strings, which the /latest.json handler writes and
  // FollowsARedirectAndSendsItsHeaders reads.
  static inline std::mutex seen_mutex_;
  static inline std::string seen_accept_, seen_agent_, seen_property_;
};

// The second endpoint would offer 0.1.2. The result is still no update, which shows that a 204
// stops the check before the next endpoint is tried.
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

// The client's own connection text is passed through. It must not begin with the no-release text,
// which ServerErrorThenNothingGivesTheNoReleaseText shows is used for a bad status.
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

// The /moved route answers with a relative redirect. The custom header, the Accept header and the
// user agent must all still arrive at /latest.json after it.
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

// With pieces of at most 7 KiB, more than 10 events are expected. They are one Started with the
// declared length, then only Progress events whose lengths add up to the whole package, then one
// Finished.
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

// Without a Content-Length, the Started event reports a null length, and the bytes must still
// match.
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

// The status is checked before the download starts, so a 404 gives this exact text and no event at
// all, not even Started.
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

// Each round leaves the same client in two states: a body stopped by its callback after about
// 100,000 bytes, and a 404 whose head callback declined the body. The full download that follows
// must still match the package exactly.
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

// Both depths are refused with the same text. 100,000 levels offers a newer version and 300,000
// levels offers the running one, so the refusal comes before the version is looked at.
TEST_F(UpdateServer, AManifestNestedDeeperThanTheLimitIsRefusedWithoutBuildingIt) {
  // Offered or not, the member nested far down is never walked.
  for (const auto& [depth, version] : {std::pair{100'000, "0.1.2"}, std::pair{300'000, "0.1.1"}}) {
    const auto result = check({url("/deep/latest.json?depth=" + std::to_string(depth) + "&version=" + version)});
    ASSERT_FALSE(result.ok()) << depth;
    EXPECT_EQ(result.error(), "error decoding response body: the manifest nests deeper than 64 levels");
  }
  // Nested as deep as the limit, it is read, and its raw form goes to the page.
  const auto held = check({url("/deep/latest.json?depth=60&version=0.1.2")});
  ASSERT_TRUE(held.ok() && held.value()) << (held.ok() ? "no update" : held.error());
  const auto metadata = update_metadata(*held.value(), 1);
  EXPECT_EQ(metadata.at("rawJson"), json::parse(deep_manifest(60, "0.1.2")));
  EXPECT_EQ(held.value()->raw_json, deep_manifest(60, "0.1.2"));
}

// One manifest declares its length and one is chunked without end. Both fail with the same size
// text, built from the default manifest_bytes. within_a_minute turns a client that never stops
// reading into a failure instead of a hang.
TEST_F(UpdateServer, AManifestOverTheSizeLimitIsRefusedWhileItArrives) {
  const std::string expected = "error decoding response body: the manifest is larger than " +
                               std::to_string(TransferLimits{}.manifest_bytes) + " bytes";
  for (const std::string path : {"/huge/latest.json", "/endless/latest.json"}) {
    const auto result = within_a_minute([&] { return check({url(path)}); });
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error(), expected) << path;
  }
}

// The body is about 900 KiB, yet the error text must stay within 240 characters, so the whole body
// is not copied into it.
TEST_F(UpdateServer, AnUnterminatedManifestGivesAShortText) {
  const auto result = check({url("/unterminated/latest.json")});
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("error decoding response body: [json.exception.parse_error.101] parse error"))
      << result.error().substr(0, 300);
  EXPECT_LE(result.error().size(), 240u) << result.error().substr(0, 300);
}

// No length is declared, so the ceiling is enforced while the bytes arrive. No more than 8 MiB is
// ever reported as progress, and endless_sent_ below 64 MiB shows the client closed the connection
// before the server's own end.
TEST_F(UpdateServer, APackageWithoutLengthIsRefusedOnceItPassesTheCeiling) {
  const auto found = check({url("/endless-package/latest.json")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  std::size_t progressed = 0;
  const auto bytes = within_a_minute([&] {
    return download_package(*found.value(), {}, signer_->configured_key(), *transport_, [&](const json& e) {
      if (e.at("event") == "Progress") progressed += e.at("data").at("chunkLength").get<std::size_t>();
    });
  });
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "the package is larger than the " + std::to_string(kTestPackageCeiling) + " bytes allowed");
  EXPECT_LE(progressed, kTestPackageCeiling);
  // Stopped there: the server was not read to its end.
  EXPECT_LT(endless_sent_.load(), kEndlessBytes);
}

// The FoundUpdate is built by hand with the same ceiling, so no manifest is needed. The refusal
// comes from the declared length alone, before any event.
TEST_F(UpdateServer, APackageAnnouncingMoreThanTheCeilingIsRefusedBeforeItsFirstByte) {
  FoundUpdate update;
  update.version = parse_version("0.1.2").take();
  update.package = {url("/package-announcing-too-much"), *signature_};
  update.limits.package_bytes = kTestPackageCeiling;
  std::vector<json> events;
  const auto bytes =
      download_package(update, {}, signer_->configured_key(), *transport_, [&](const json& e) { events.push_back(e); });
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "the package announces " + std::to_string(kTestPackageCeiling + 1) +
                               " bytes, more than the " + std::to_string(kTestPackageCeiling) + " bytes allowed");
  EXPECT_TRUE(events.empty());
}

// The stalled and dripping manifests both fall below the impatient client's low-speed limit and
// fail with curl's text. The stalled package does the same after its first 64 KiB.
TEST_F(UpdateServer, StalledAndDrippingAnswersEndWithTheClientsText) {
  for (const std::string path : {"/stall/latest.json", "/drip/latest.json"}) {
    const auto result = within_a_minute([&] { return check({url(path)}, {}, impatient_.get()); });
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_NE(result.error().find("Operation too slow"), std::string::npos) << path << ": " << result.error();
  }
  const auto found = check({url("/stalled-package/latest.json")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  const auto bytes = within_a_minute(
      [&] { return download_package(*found.value(), {}, signer_->configured_key(), *impatient_, [](const json&) {}); });
  ASSERT_FALSE(bytes.ok());
  EXPECT_NE(bytes.error().find("Operation too slow"), std::string::npos) << bytes.error();
}

// At 200 bytes a second the drip stays above the low-speed limit, so the deadlines set here end
// both transfers. The package deadline is its length at package_rate: 3,145,745 bytes at 1,048,576
// bytes a second is 3,000.02 ms, given as 3001 ms. That is above the 1 s floor, so the floor does
// not apply.
TEST_F(UpdateServer, ADripAboveTheLowSpeedLimitEndsAtTheTransfersDeadline) {
  limits_.manifest_time = std::chrono::seconds(3);
  limits_.package_rate = 1024 * 1024;
  limits_.package_time_floor = std::chrono::seconds(1);
  const auto manifest = within_a_minute([&] { return check({url("/drip-above/latest.json")}, {}, impatient_.get()); });
  ASSERT_FALSE(manifest.ok());
  EXPECT_TRUE(manifest.error().ends_with("the update server did not send the release manifest within 3 s"))
      << manifest.error();

  const auto found = check({url("/drip-package/latest.json")});
  ASSERT_TRUE(found.ok() && found.value()) << (found.ok() ? "no update" : found.error());
  std::size_t progressed = 0;
  const auto bytes = within_a_minute([&] {
    return download_package(*found.value(), {}, signer_->configured_key(), *impatient_, [&](const json& e) {
      if (e.at("event") == "Progress") progressed += e.at("data").at("chunkLength").get<std::size_t>();
    });
  });
  ASSERT_FALSE(bytes.ok());
  // Its announced length at 1 MiB a second.
  EXPECT_TRUE(bytes.error().ends_with("the update server did not send the package of " + std::to_string(kPackageSize) +
                                      " bytes within 3001 ms"))
      << bytes.error();
  // Some bytes arrived but not the whole package, which shows the deadline ended a transfer that
  // was still moving.
  EXPECT_GT(progressed, 0u);
  EXPECT_LT(progressed, kPackageSize);

  // The client is free for the next transfer.
  const auto next = check({url("/latest.json?package=package")}, {}, impatient_.get());
  EXPECT_TRUE(next.ok() && next.value()) << (next.ok() ? "no update" : next.error());
}

// The kernel completes the connection from the listen backlog, but nothing ever accepts or answers
// it, so the TLS handshake waits. Only the impatient client's connect limit ends it, and either of
// the two timeout texts is accepted.
TEST_F(UpdateServer, AServerThatNeverAnswersTheHandshakeEndsWithinTheConnectLimit) {
  // Accepts the connection and says nothing.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const auto result = within_a_minute([&] {
    return check({"https://localhost:" + std::to_string(ntohs(address.sin_port)) + "/latest.json"}, {},
                 impatient_.get());
  });
  // Closed only after the check returns, so the port keeps accepting while the client waits.
  close(listener);
  ASSERT_FALSE(result.ok());
  const bool timed_out = result.error().find("timed out") != std::string::npos ||
                         result.error().find("SSL connection timeout") != std::string::npos;
  EXPECT_TRUE(timed_out) << result.error();
}

// The /to-plain route redirects to plain HTTP. The client refuses to follow it, and the error
// carries curl's protocol text.
TEST_F(UpdateServer, ARedirectFromHttpsToPlainHttpIsRefused) {
  const auto result = check({url("/to-plain/latest.json")});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("Protocol \"http\" not supported"), std::string::npos) << result.error();
}

// Plain HTTP aimed straight at the HTTPS port is refused by the client before any request is sent,
// with the same protocol text as the redirect case.
TEST_F(UpdateServer, PlainHttpIsRefusedByTheClient) {
  const auto result = check({"http://localhost:" + std::to_string(port_) + "/latest.json"});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("Protocol \"http\" not supported"), std::string::npos) << result.error();
}

}  // namespace
