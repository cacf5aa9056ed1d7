// Clients that behave as attackers would: slow and idle connections, bodies
// too large or too deep, racing guesses, a stop with connections open, and
// what is left on disk.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <latch>

#include "child_process.hpp"
#include "http/client_address.hpp"
#include "service_fixture.hpp"
#include "test_images.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;

// A bare TCP connection to the service, for what no HTTP client would send.
class Raw {
 public:
  // A `receive_buffer` in bytes makes a client that the service can fill up;
  // `from` is the loopback address it connects from.
  explicit Raw(int port, int receive_buffer = 0, const char* from = nullptr) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // A small receive buffer lets a large answer back up in the service while the client does not
    // read.
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &local.sin_addr);
      ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only records whether connect succeeded; the constructor never throws, so tests check
    // connected() where it matters.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Raw() { ::close(fd_); }
  // Not copyable: two copies would close the same descriptor.
  Raw(const Raw&) = delete;

  bool connected() const { return connected_; }
  // Sends no more: the service reads the end of the stream.
  void finish() { ::shutdown(fd_, SHUT_WR); }
  // Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
  // peer into a false return instead of SIGPIPE.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // What arrives within `limit`, stopping early once `until` has been seen
  // or the service closed the connection.
  std::string read(std::chrono::milliseconds limit, std::string_view until = "") {
    // An empty `until` never counts as enough, so the read runs to the limit or the close.
    return receive(limit,
                   [&](const std::string& got) { return !until.empty() && got.find(until) != std::string::npos; });
  }
  // Up to `count` bytes, as they arrive within `limit`.
  std::string read_bytes(size_t count, std::chrono::milliseconds limit) {
    return receive(limit, [&](const std::string& got) { return got.size() >= count; });
  }
  // Whether the service closes the connection within `limit`.
  bool closed_within(std::chrono::milliseconds limit) {
    // Reads and discards until the limit or the close; only the close flag is kept.
    read(limit);
    return closed_;
  }

 private:
  // Polls with the time left to one deadline each round, so the whole read never exceeds `limit`
  // however many pieces arrive. A poll timeout or error ends it with what was got so far; a recv
  // of 0 or less also marks the connection closed.
  std::string receive(std::chrono::milliseconds limit, const std::function<bool(const std::string&)>& enough) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      const auto n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
      if (enough(got)) break;
    }
    return got;
  }

  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

// The text up to the first CRLF, or all of it if there is none, for example "HTTP/1.1 404 Not
// Found".
std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

// An 8 by 8 PNG shared by the upload tests.
const std::string kPng = png_image(8, 8);

class HostileClients : public ServiceTest {
 protected:
  // Short header and idle limits, so the timeout test sees them act within seconds.
  void configure(config::Settings& s) override {
    s.header_timeout = 2;
    s.idle_timeout = 2;
  }
  // Uploads `png` as the superadmin and answers its path under /media/, or "" when refused.
  std::string upload(const std::string& png) {
    const auto token = access_token(kAdminEmail, kAdminPassword);
    httplib::MultipartFormDataItems items{{"file", png, "a.png", "image/png"}};
    const auto uploaded =
        running_->client().Post((std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur).c_str(),
                                {{"Authorization", "Bearer " + token}}, items);
    EXPECT_TRUE(uploaded && uploaded->status == 201) << (uploaded ? uploaded->body : "no answer");
    if (!uploaded || uploaded->status != 201) return "";
    const auto url = Json::parse(uploaded->body)["data"]["url"].get<std::string>();
    // Keeps the path from /media/ on, dropping the scheme and host of the returned URL, so a raw
    // request line can use it.
    return url.substr(url.find("/media/"));
  }
};

TEST_F(HostileClients, SlowAndIdleConnectionsNeitherBlockOthersNorStayForever) {
  std::vector<std::unique_ptr<Raw>> idle;
  // 300 connections that never send a byte.
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<Raw>(running_->port()));
  // More drippers than the old server had workers: each sends a header a
  // byte at a time and never finishes it.
  std::vector<std::unique_ptr<Raw>> drippers;
  // Each dripper sends a request line and one header but never the blank line, so its header stays
  // unfinished.
  for (int i = 0; i < 64; ++i) {
    drippers.push_back(std::make_unique<Raw>(running_->port()));
    drippers.back()->send("GET /api/v1/ HTTP/1.1\r\nHost: x\r\n");
  }
  std::atomic<bool> dripping = true;
  // Sends one byte to every dripper each 100 ms, so none falls silent; only a deadline on the
  // whole header can end them.
  std::thread drip([&] {
    while (dripping) {
      for (auto& d : drippers) d->send("X");
      std::this_thread::sleep_for(100ms);
    }
  });
  // Lets the connections settle before the ordinary request, which must still get its 404 among
  // them.
  std::this_thread::sleep_for(300ms);

  const auto answer = get("/api/v1/nothing-here");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body["error"]["code"], "NOT_FOUND");

  // The header deadline ends the drippers, the idle limit the silent ones.
  EXPECT_TRUE(drippers.front()->closed_within(4s)) << "a header dripped for ever is still being read";
  // Stopped only after the check, so the dripper was still sending while it was closed.
  dripping = false;
  drip.join();
  EXPECT_TRUE(idle.front()->closed_within(2s)) << "a silent connection is kept for ever";
}

// One oversize request as sent raw: the header, plus the first chunk in the chunked case.
struct OverLimit {
  const char* name;
  std::string request;
};

std::ostream& operator<<(std::ostream& os, const OverLimit& o) {
  return os << o.name;
}

class OverLimitBodies : public ServiceTest, public ::testing::WithParamInterface<OverLimit> {};

// "{token}" in a request is an administrator's access token: a bearer route
// checks the token first, then the length.
TEST_P(OverLimitBodies, AreRefused413BeforeTheBodyIsSent) {
  auto request = GetParam().request;
  // Seven is the length of "{token}"; a real admin token is put in its place, so a bearer route
  // gets past its token check to the length check.
  if (const auto at = request.find("{token}"); at != std::string::npos) {
    request.replace(at, 7, access_token(kAdminEmail, kAdminPassword));
  }
  // Only the header goes out (and one chunk); the declared body is never written, so the 413 must
  // come without it.
  Raw raw(running_->port());
  ASSERT_TRUE(raw.send(request));
  // Reads until the error code appears or 3 s pass, so a service waiting for the body shows as an
  // empty or wrong status line.
  const auto answer = raw.read(3s, "PAYLOAD_TOO_LARGE");
  EXPECT_EQ(status_line(answer), "HTTP/1.1 413 Payload Too Large") << answer;
  EXPECT_NE(answer.find("\"success\":false"), std::string::npos) << answer;
}

// The first four cases declare lengths over a route's limit; for example 4097 is one byte over
// 4096 for sign-in. In the chunked case, the first chunk (0x2000 = 8192 bytes of '[') is already
// over.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverLimitBodies,
    ::testing::Values(
        OverLimit{"sign_in_declared_5MB",
                  "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  "Content-Length: 5000000\r\n\r\n"},
        OverLimit{"sign_in_declared_just_over_4KB",
                  "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  "Content-Length: 4097\r\n\r\n"},
        OverLimit{"upload_declared_64MB",
                  "POST /api/v1/admin/media/upload?propertyId=b3ac1eab-5b2d-4e2a-9c1a-111111111111 HTTP/1.1\r\n"
                  "Host: x\r\nAuthorization: Bearer {token}\r\nContent-Type: multipart/form-data; "
                  "boundary=b\r\nContent-Length: 67108864\r\n\r\n"},
        OverLimit{"json_declared_1MB",
                  "PATCH /api/v1/admin/rooms/r1/status HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
                  "Content-Length: 1048576\r\n\r\n"},
        OverLimit{"sign_in_chunked_over_4KB",
                  "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n" +
                      std::string(0x2000, '[') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// HEAD on an uploaded image gives GET's status and headers, Content-Length included, but no body.
TEST_F(HostileClients, HeadIsAnsweredWhereGetIsWithoutTheBody) {
  const auto path = upload(kPng);
  ASSERT_FALSE(path.empty());

  Raw raw(running_->port());
  raw.send("HEAD " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto head = raw.read(2s, "\r\n\r\n");
  EXPECT_EQ(status_line(head), "HTTP/1.1 200 OK") << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(kPng.size())), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Type: image/png"), std::string::npos) << head;
  // Nothing may follow the blank line; body bytes there would be read as the start of the next
  // answer.
  EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "");
  // The connection goes on with the next request: no body was left in between.
  raw.send("GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(status_line(raw.read(2s, "\r\n\r\n")), "HTTP/1.1 404 Not Found");
}

// An answer far larger than the socket can hold, for a client that reads
// only later: it arrives whole, and the connection goes on after it.
TEST_F(HostileClients, AnAnswerTheSocketCannotHoldArrivesWholeAndTheConnectionGoesOn) {
  // Noise all along, so a piece lost, repeated or moved shows.
  const auto file = large_png(4'500'000);
  // Uploaded as the superadmin; the test ends early if the upload was refused.
  const auto path = upload(file);
  ASSERT_FALSE(path.empty());

  // A 4096-byte receive buffer against an answer of millions of bytes makes the service's sends
  // stall many times.
  Raw raw(running_->port(), 4096);
  raw.send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  std::this_thread::sleep_for(300ms);  // the service meets a full socket
  // Stops at the header end, but the read may already hold part of the body.
  auto answer = raw.read(5s, "\r\n\r\n");
  const auto body_at = answer.find("\r\n\r\n");
  ASSERT_NE(body_at, std::string::npos) << answer.substr(0, 200);
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("Content-Length: " + std::to_string(file.size()) + "\r\n"), std::string::npos);
  // Body bytes already read are everything after the blank line. If the body is N bytes and M
  // arrived, the remaining N − M are read with a 20 s limit.
  const auto body_length = answer.size() - body_at - 4;
  if (body_length < file.size()) answer += raw.read_bytes(file.size() - body_length, 20s);
  ASSERT_EQ(answer.size() - body_at - 4, file.size());
  // Byte-for-byte comparison with the uploaded file.
  EXPECT_TRUE(answer.compare(body_at + 4, file.size(), file) == 0) << "the body differs from the file";
  // The same connection must carry one more request, which shows the body ended exactly at
  // Content-Length.
  raw.send("GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(status_line(raw.read(2s, "\r\n\r\n")), "HTTP/1.1 404 Not Found");
}

class ParallelGuesses : public ServiceTest, public ::testing::WithParamInterface<int> {
 protected:
  void configure(config::Settings& s) override {
    // Five failures lock the account.
    s.login_lock_after = 5;
    // The per-address limit is set out of reach, so only the account rule applies.
    s.login_address_lock_after = 1000;
  }
};

TEST_P(ParallelGuesses, NeverCheckMorePasswordsThanTheLockAllows) {
  const int n = GetParam();
  // The latch releases all threads at once, so the guesses race on the failure count.
  std::latch ready(n);
  std::atomic<int> checked = 0, throttled = 0, other = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      auto client = running_->client();
      const Json body{{"email", kAdminEmail}, {"password", "wrong-guess-" + std::to_string(i)}};
      ready.arrive_and_wait();
      const auto res = client.Post("/api/v1/auth/login", body.dump(), "application/json");
      const int status = res ? res->status : 0;
      (status == 401 ? checked : status == 429 ? throttled : other) += 1;
    });
  }
  for (auto& t : threads) t.join();
  // At most five passwords are checked (401) and at least one is. The rest must be throttled
  // (429), never another status or a dropped connection, which counts as status 0.
  EXPECT_LE(checked, 5);
  EXPECT_GE(checked, 1);
  EXPECT_EQ(checked + throttled, n);
  EXPECT_EQ(other, 0);
  // Whatever the order, five failures were recorded: the account is locked.
  const auto right = post("/api/v1/auth/login", {{"email", kAdminEmail}, {"password", kAdminPassword}});
  EXPECT_EQ(right.status, 429);
}

// 32 and 64 racing guesses, both far over the lock count of five.
INSTANTIATE_TEST_SUITE_P(Cases, ParallelGuesses, ::testing::Values(32, 64));

struct Forwarded {
  const char* peer;
  const char* header;
  const char* client;
};

std::ostream& operator<<(std::ostream& os, const Forwarded& f) {
  return os << f.peer << " [" << f.header << "]";
}

class ClientAddress : public ::testing::TestWithParam<Forwarded> {};

TEST_P(ClientAddress, IsTakenFromForwardedForOnlyBehindTrustedProxies) {
  // Only these two peers act as proxies in every case.
  const std::vector<std::string> trusted{"127.0.0.1", "10.0.0.2"};
  EXPECT_EQ(http::real_client(GetParam().peer, GetParam().header, trusted), GetParam().client);
}

// The header is read from the right. An untrusted peer's header is ignored, and an empty header
// leaves the peer. Trusted entries on the right are skipped to reach the first untrusted one, and
// spaces and an empty trailing entry are dropped.
INSTANTIATE_TEST_SUITE_P(Cases, ClientAddress,
                         ::testing::Values(Forwarded{"203.0.113.9", "198.51.100.1", "203.0.113.9"},
                                           Forwarded{"127.0.0.1", "", "127.0.0.1"},
                                           Forwarded{"127.0.0.1", "198.51.100.1", "198.51.100.1"},
                                           // A client's own header is kept to the left of what nginx adds.
                                           Forwarded{"127.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},
                                           Forwarded{"127.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},
                                           Forwarded{"127.0.0.1", " 198.51.100.1 ,", "198.51.100.1"}));

class BehindAProxy : public ServiceTest {
 protected:
  void configure(config::Settings& s) override {
    s.trusted_proxies = {"127.0.0.1"};
    // The address rule locks after three failures; the account rule, at 100, stays out of the way.
    s.login_address_lock_after = 3;
    s.login_lock_after = 100;
  }
  int sign_in(const std::string& forwarded_for, const std::string& password) {
    const Json body{{"email", kAdminEmail}, {"password", password}};
    const auto res = running_->client().Post("/api/v1/auth/login", {{"X-Forwarded-For", forwarded_for}}, body.dump(),
                                             "application/json");
    return res ? res->status : 0;
  }
};

TEST_F(BehindAProxy, TheAddressRuleCountsEachRealClientApart) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sign_in("198.51.100.1", "wrong-password"), 401);
  // After three failures the right password is still refused for that client, with 429.
  EXPECT_EQ(sign_in("198.51.100.1", kAdminPassword), 429);
  // A second forwarded client behind the same proxy still signs in.
  EXPECT_EQ(sign_in("198.51.100.2", kAdminPassword), 200) << "another client behind the same proxy is locked out";
}

TEST_F(HostileClients, ARevokedFamilyEndsItsAccessTokens) {
  // first's refresh token is used once here, so showing it again later is a reuse; second holds
  // the family's current pair.
  const auto first = login(kAdminEmail, kAdminPassword);
  const auto renewed = post("/api/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}});
  ASSERT_EQ(renewed.status, 200);
  const auto second = renewed.body["data"];
  const auto rooms = std::string("/api/v1/admin/rooms?propertyId=") + kLarkspur;
  ASSERT_EQ(get(rooms, second["accessToken"]).status, 200);

  // The used token shown again after the grace time for a lost answer: the
  // family is revoked, and its access tokens with it.
  clock_.advance(30);
  EXPECT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}}).status, 401);
  EXPECT_EQ(get(rooms, second["accessToken"]).status, 401);
  EXPECT_EQ(get(rooms, first["accessToken"]).status, 401);
  // Restarted with the same settings, so the revocation must still hold after the restart.
  const auto settings = running_->service().settings();
  restart(settings);
  EXPECT_EQ(get(rooms, second["accessToken"]).status, 401) << "a restart forgot the revocation";
  // A fresh sign-in starts a new family, which the revocation does not reach.
  EXPECT_EQ(get(rooms, access_token(kAdminEmail, kAdminPassword)).status, 200);
}

TEST_F(HostileClients, OrphanedUploadsOlderThanAnHourAreSweptAtStart) {
  const auto token = access_token(kAdminEmail, kAdminPassword);
  httplib::MultipartFormDataItems items{{"file", kPng, "a.png", "image/png"}};
  ASSERT_EQ(running_->client()
                .Post((std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur).c_str(),
                      {{"Authorization", "Bearer " + token}}, items)
                ->status,
            201);
  // The first entry of media is taken as the recorded upload, which holds only if the folder has
  // no other file yet.
  const auto media = dir_->path() / "media";
  const auto recorded = std::filesystem::directory_iterator(media)->path();
  // Writes the PNG bytes under `name` and sets its modification time back by `age`.
  const auto make = [&](const std::string& name, std::chrono::hours age) {
    std::ofstream(media / name) << kPng;
    std::filesystem::last_write_time(media / name, std::filesystem::file_time_type::clock::now() - age);
    return media / name;
  };
  // A name of 32 characters and .png, two hours old, with no record.
  const auto orphan = make(std::string(32, 'a') + ".png", 2h);
  const auto fresh = make(std::string(32, 'b') + ".png", 0h);
  const auto not_ours = make("notes.txt", 2h);
  // The recorded upload is backdated too, so only its record can keep it.
  std::filesystem::last_write_time(recorded, std::filesystem::file_time_type::clock::now() - 2h);

  const auto settings = running_->service().settings();
  restart(settings);
  EXPECT_FALSE(std::filesystem::exists(orphan));
  EXPECT_TRUE(std::filesystem::exists(recorded));
  EXPECT_TRUE(std::filesystem::exists(fresh)) << "an upload may still be recording it";
  // A name of another shape is left alone whatever its age.
  EXPECT_TRUE(std::filesystem::exists(not_ours));
}

// A bearer route answers a missing or bad token from the header alone: no
// byte of the body is waited for, an upload's included, nor a 100 Continue sent.
TEST_F(HostileClients, ABearerRouteRefusesAMissingOrBadTokenBeforeTheBody) {
  // A multipart upload declaring 5,000,000 bytes, none of which is ever sent; the cases end this
  // header differently.
  const std::string upload = "POST /api/v1/admin/media/upload?propertyId=" + std::string(kLarkspur) +
                             " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                             "Content-Length: 5000000\r\n";
  const struct {
    const char* name;
    std::string head;
    const char* message;
  } cases[] = {
      {"upload, no token", upload + "\r\n", "Sign in to continue."},
      {"upload, forged token", upload + "Authorization: Bearer abc.def.ghi\r\n\r\n", "not valid"},
      {"upload, no token, asking to continue", upload + "Expect: 100-continue\r\n\r\n", "Sign in to continue."},
      {"status change, no token",
       "PATCH /api/v1/admin/rooms/r1/status HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Content-Length: 30\r\n\r\n",
       "Sign in to continue."},
  };
  // Each case waits at most 1 s for a complete 401; a service waiting for the body leaves the
  // answer empty.
  for (const auto& c : cases) {
    Raw raw(running_->port());
    ASSERT_TRUE(raw.send(c.head));
    const auto answer = raw.read(1s, "\"success\":false}");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 401 Unauthorized") << c.name << ": " << answer;
    EXPECT_NE(answer.find(c.message), std::string::npos) << c.name << ": " << answer;
    // No 100 Continue, even when the client asks for one.
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << c.name << ": " << answer;
  }
  // A public route with a body still reads it: sign-in answers once it is whole.
  Raw sign_in(running_->port());
  const std::string body = Json{{"email", kAdminEmail}, {"password", kAdminPassword}}.dump();
  // Only the first five bytes of the body go out at first.
  ASSERT_TRUE(
      sign_in.send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   "Content-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 5)));
  // Nothing may come back within 300 ms while the body is short.
  EXPECT_EQ(sign_in.read(300ms), "") << "answered before the body was whole";
  ASSERT_TRUE(sign_in.send(body.substr(5)));
  EXPECT_EQ(status_line(sign_in.read(2s, "}}")), "HTTP/1.1 200 OK");
}

class PerAddressCap : public ServiceTest {
 protected:
  // Three connections per client address.
  void configure(config::Settings& s) override { s.max_connections_per_address = 3; }
  // Whether a connection from `from` gets an answer.
  bool answered(Raw& raw, const std::string& extra_header = "") {
    if (!raw.send("GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\n" + extra_header + "\r\n")) return false;
    // Reads to the end of the error JSON and checks for the 404 of an unknown path.
    return status_line(raw.read(2s, "\"success\":false}")) == "HTTP/1.1 404 Not Found";
  }
};

TEST_F(PerAddressCap, OneAddressGetsItsShareAndNoMore) {
  std::vector<std::unique_ptr<Raw>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<Raw>(running_->port(), 0, "127.0.0.3"));
  for (auto& h : held) EXPECT_TRUE(answered(*h)) << "within the share";
  Raw over(running_->port(), 0, "127.0.0.3");
  // The fourth from that address is closed without an answer.
  EXPECT_TRUE(over.closed_within(1s)) << "a fourth connection of one address stays open";
  Raw other(running_->port(), 0, "127.0.0.4");
  EXPECT_TRUE(answered(other)) << "another address is turned away";
  // The client ends one connection and sees the service close its side;
  // the share comes back as the service lets the connection go, and a
  // connection that comes in the moment before is turned away at once, so
  // the next one is tried, until a limit only a share never given back meets.
  held.back()->finish();
  EXPECT_TRUE(held.back()->closed_within(10s)) << "the service kept a finished connection open";
  held.pop_back();
  bool given_back = false;
  // Tries new connections for up to 10 s; the first one answered shows the share came back.
  for (const auto limit = std::chrono::steady_clock::now() + 10s;
       !given_back && std::chrono::steady_clock::now() < limit;) {
    Raw again(running_->port(), 0, "127.0.0.3");
    given_back = answered(again);
  }
  EXPECT_TRUE(given_back) << "a closed connection is not given back to its address";
}

class PerAddressCapBehindAProxy : public PerAddressCap {
 protected:
  void configure(config::Settings& s) override {
    PerAddressCap::configure(s);
    // Trusting the loopback peer makes the forwarded address the one counted.
    s.trusted_proxies = {"127.0.0.1"};
  }
};

TEST_F(PerAddressCapBehindAProxy, TheForwardedClientCountsNotTheProxy) {
  std::vector<std::unique_ptr<Raw>> proxied;
  for (int i = 0; i < 3; ++i) {
    proxied.push_back(std::make_unique<Raw>(running_->port()));
    EXPECT_TRUE(answered(*proxied.back(), "X-Forwarded-For: 203.0.113.7\r\n"));
  }
  Raw fourth(running_->port());
  ASSERT_TRUE(fourth.send("GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 203.0.113.7\r\n\r\n"));
  const auto refused = fourth.read(2s, "\"success\":false}");
  EXPECT_EQ(status_line(refused), "HTTP/1.1 429 Too Many Requests") << refused;
  EXPECT_NE(refused.find("TOO_MANY_CONNECTIONS"), std::string::npos) << refused;
  // Two more clients through the same peer are answered, so the proxy holds six connections while
  // the cap is three.
  for (const char* client : {"198.51.100.2", "198.51.100.3"}) {
    proxied.push_back(std::make_unique<Raw>(running_->port()));
    EXPECT_TRUE(answered(*proxied.back(), std::string("X-Forwarded-For: ") + client + "\r\n"))
        << "the proxy's own connections are capped";
  }
}

// The built executable, for what only a process shows: its memory, its
// signals, its files.
class HostileProcess : public ::testing::Test {
 protected:
  // Starts the executable on a free port with its data under the temp dir and waits for the port;
  // the optional umask goes to the child.
  void start(std::optional<mode_t> umask = std::nullopt) {
    port_ = free_port();
    child_ =
        std::make_unique<Child>(process_env(port_, data()), dir_.path() / "out.txt", dir_.path() / "err.txt", umask);
    ASSERT_TRUE(wait_for_port(port_)) << read_file(dir_.path() / "err.txt");
  }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  // A new client for each call, with a 10 s read timeout.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(10, 0);
    return c;
  }
  // Empty when sign-in fails; callers assert against that.
  std::string token() {
    const Json body{{"email", kAdminEmail}, {"password", kAdminPassword}};
    const auto res = client().Post("/api/v1/auth/login", body.dump(), "application/json");
    return res && res->status == 200 ? Json::parse(res->body)["data"]["accessToken"].get<std::string>() : "";
  }
  int upload(const std::string& token, const std::string& bytes) {
    httplib::MultipartFormDataItems items{{"file", bytes, "a.png", "image/png"}};
    const auto res = client().Post((std::string("/api/v1/admin/media/upload?propertyId=") + kLarkspur).c_str(),
                                   {{"Authorization", "Bearer " + token}}, items);
    return res ? res->status : 0;
  }

  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<Child> child_;
};

TEST_F(HostileProcess, DeepAndLargeBodiesAreRefusedAndTheMemoryComesBack) {
  start();
  const auto admin = token();
  ASSERT_FALSE(admin.empty());
  // Twenty ordinary requests come before the resident size is taken as the baseline.
  for (int i = 0; i < 20; ++i) client().Get("/api/v1/nothing-here");
  const long at_rest = child_->resident_kib();

  // 5 MB of '[' is over sign-in's size limit (413). 60 KB of '[' is within the accept route's
  // limit but nests too deeply to parse (400).
  const std::string deep_5mb(5'000'000, '[');
  const std::string deep_60kb(60'000, '[');
  for (int i = 0; i < 32; ++i) {
    const auto sign_in = client().Post("/api/v1/auth/login", deep_5mb, "application/json");
    ASSERT_TRUE(sign_in);
    EXPECT_EQ(sign_in->status, 413);
    const auto accept = client().Post("/api/v1/invites/accept", deep_60kb, "application/json");
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->status, 400);
    EXPECT_NE(accept->body.find("nests too deeply"), std::string::npos) << accept->body;
  }
  // Large bodies that are read in full, then refused.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(upload(admin, deep_5mb), 415);

  // The figures are KiB, so 32 * 1024 allows 32 MiB of growth over the 72 refused requests.
  const long after = child_->resident_kib();
  EXPECT_LT(after - at_rest, 32 * 1024) << "resident memory grew from " << at_rest << " KiB to " << after << " KiB";
  // A clean stop with exit status 0 ends the test.
  EXPECT_EQ(child_->stop(), 0);
}

TEST_F(HostileProcess, SigtermFinishesWhatIsInFlightClosesTheRestAndExitsPromptly) {
  start();
  // kept_alive has finished one request and sits idle, silent has sent nothing, and in_flight has
  // sent the header and the first 10 bytes of a sign-in body.
  Raw kept_alive(port_);
  kept_alive.send("GET /api/v1/nothing-here HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_EQ(status_line(kept_alive.read(2s, "}}")), "HTTP/1.1 404 Not Found");
  Raw silent(port_);
  const std::string body = Json{{"email", kAdminEmail}, {"password", kAdminPassword}}.dump();
  Raw in_flight(port_);
  in_flight.send("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10));
  // Lets the service read the partial request before the signal.
  std::this_thread::sleep_for(100ms);

  const auto signalled = std::chrono::steady_clock::now();
  child_->signal(SIGTERM);
  EXPECT_TRUE(kept_alive.closed_within(1s)) << "an idle kept-alive connection stayed open";
  EXPECT_TRUE(silent.closed_within(1s));
  // A new connection after SIGTERM must fail.
  EXPECT_FALSE(Raw(port_).connected()) << "still accepting";

  // The rest of the body arrives after the signal; the sign-in must still complete, marked
  // Connection: close.
  in_flight.send(body.substr(10));
  const auto answer = in_flight.read(2s, "}}");
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;

  // Waits up to 3 s for the exit, but the status must be 0 and the time since the signal under 2.5
  // s.
  const auto status = child_->wait_for(3s);
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_EQ(*status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2500ms);
}

// Permission bits of the path itself, not of a link's target, or -1 when lstat fails.
int mode_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Every folder under `root` is 0700 and every file 0600.
void expect_private(const std::filesystem::path& root) {
  EXPECT_EQ(mode_of(root), 0700) << root;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    EXPECT_EQ(mode_of(entry.path()), entry.is_directory() ? 0700 : 0600) << entry.path();
  }
}

TEST_F(HostileProcess, DataAtRestIsTheServicesAloneWhateverTheUmask) {
  // With umask 0 the process mask narrows nothing, so the modes checked below are the ones the
  // service sets itself.
  start(0);
  const auto admin = token();
  ASSERT_EQ(upload(admin, kPng), 201);
  // An invitation goes to the outbox folder, made on first use.
  const Json staff{{"email", "new.staff@brimhale.test"},
                   {"firstName", "New"},
                   {"lastName", "Staff"},
                   {"role", "staff"},
                   {"propertyId", kLarkspur}};
  // Creating a staff member sends an invitation, which creates the outbox folder.
  const auto made =
      client().Post("/api/v1/admin/staff", {{"Authorization", "Bearer " + admin}}, staff.dump(), "application/json");
  ASSERT_TRUE(made && made->status == 201) << (made ? made->body : "no answer");
  // The database with its WAL and shared-memory files, and both secrets, must exist so the mode
  // check covers them.
  for (const auto* name : {"brimhale.db", "brimhale.db-wal", "brimhale.db-shm", "jwt-secret", "callback-secret"}) {
    EXPECT_TRUE(std::filesystem::exists(data() / name)) << name;
  }
  ASSERT_FALSE(std::filesystem::is_empty(data() / "outbox"));
  ASSERT_FALSE(std::filesystem::is_empty(data() / "media"));
  expect_private(data());
  EXPECT_EQ(child_->stop(), 0);
}

TEST_F(HostileProcess, AStartNarrowsWhatAnOlderRunLeftWider) {
  start();
  ASSERT_EQ(upload(token(), kPng), 201);
  EXPECT_EQ(child_->stop(), 0);
  // Between runs an outbox file is added, every entry widened to 0777 or 0644, and the data folder
  // itself to 0755.
  std::filesystem::create_directories(data() / "outbox");
  std::ofstream(data() / "outbox" / "old.eml") << "To: someone";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data())) {
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0644);
  }
  ::chmod(data().c_str(), 0755);
  // The second start must narrow all of them back.
  start();
  expect_private(data());
  EXPECT_EQ(child_->stop(), 0);
}

}  // namespace
}  // namespace brimhale::testing
