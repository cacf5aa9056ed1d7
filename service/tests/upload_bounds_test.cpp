// What an upload may cost, whoever sends it: its body goes to a private file
// as it arrives, its decode is bounded in scans and memory and runs on
// threads of its own, and it ends when its client goes or the service stops.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <future>

#include "child_process.hpp"
#include "service_fixture.hpp"
#include "storage/factory.hpp"
#include "test_images.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;

// One connection that sends what it is given and reads what comes back.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  ~Connection() { close(); }
  Connection(const Connection&) = delete;

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  // What arrives within `limit`, or until the service closes.
  std::string answer(std::chrono::milliseconds limit) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (auto left = limit; left.count() > 0;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[4096];
      const auto n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

const char* const kBoundary = "upload-boundary-7f3a";

std::string form_of(const std::string& bytes) {
  return std::string("--") + kBoundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
         bytes + "\r\n--" + kBoundary + "--\r\n";
}

// The request header of an upload whose body is `length` bytes long.
std::string upload_head(const std::string& token, size_t length) {
  return "POST /api/v1/admin/media/upload?propertyId=" + std::string(kLarkspur) +
         " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
         "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
         "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string upload_request(const std::string& token, const std::string& bytes) {
  const auto form = form_of(bytes);
  return upload_head(token, form.size()) + form;
}

std::string status_of(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

double cpu_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// The files of `folder` this process holds open, by their descriptors' links.
std::vector<std::filesystem::path> open_files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target.string().rfind(folder.string() + "/", 0) == 0) out.push_back(fd.path());
  }
  return out;
}

// A valid progression of 100 scans over a 3500 × 3500 picture: every scan
// is a pass over every block of a component, so its decode takes a while,
// and keeps 74 MB of coefficients.
const std::string& slow_jpeg() {
  static const std::string bytes = many_scan_jpeg(3500, 3500, 3, 10);
  return bytes;
}

class UploadBounds : public ServiceTest {
 protected:
  void configure(config::Settings& s) override {
    s.decode_memory = budget();
    s.header_timeout = 5;
  }
  virtual std::int64_t budget() const { return 256 << 20; }

  std::string staff_token() {
    if (token_.empty()) token_ = make_user("desk@larkspur.test", "staff", std::string(kLarkspur));
    return token_;
  }
  Answer upload(const std::string& bytes) {
    httplib::MultipartFormDataItems items{{"file", bytes, "a.jpg", "image/jpeg"}};
    auto client = running_->client();
    client.set_read_timeout(30, 0);
    return to_answer(client.Post("/api/v1/admin/media/upload", {{"Authorization", "Bearer " + staff_token()}}, items));
  }
  std::filesystem::path incoming() const { return dir_->path() / "incoming"; }
  size_t stored_files() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_->path() / "media"), {}));
  }
  std::string token_;
};

TEST_F(UploadBounds, AJpegOfMoreScansThanTheLimitIsRefusedBeforeItIsDecoded) {
  const auto progressive = jpeg_image(64, 48, true);
  const auto hundred = many_scan_jpeg(64, 64, 3, 10);
  EXPECT_EQ(upload(hundred).status, 201) << "100 scans of a valid progression are allowed";

  const auto a = upload(with_scan_repeated(progressive, 9, 150));
  EXPECT_EQ(a.status, 400) << a.body.dump();
  EXPECT_NE(a.body["error"]["message"].get<std::string>().find("more than 100 scans"), std::string::npos)
      << a.body.dump();
  EXPECT_EQ(stored_files(), 1u);
}

class SmallBudget : public UploadBounds {
 protected:
  std::int64_t budget() const override { return 8 << 20; }
};

// Progressive: every coefficient is kept until the last scan, 12 MB here;
// the same picture in one scan is decoded a few rows at a time.
TEST_F(SmallBudget, AnImageWhoseDecodeAlonePassesTheBudgetIsRefusedAsTooLarge) {
  const auto progressive = jpeg_image(2000, 2000, true);
  const auto baseline = jpeg_image(2000, 2000, false);
  const auto refused = upload(progressive);
  EXPECT_EQ(refused.status, 400) << refused.body.dump();
  const auto message = refused.body["error"]["message"].get<std::string>();
  EXPECT_NE(message.find("too large to decode"), std::string::npos) << message;
  EXPECT_NE(message.find("at most 8 MiB"), std::string::npos) << message;
  EXPECT_EQ(upload(baseline).status, 201) << "a single scan is decoded a few rows at a time";
  EXPECT_EQ(stored_files(), 1u);
}

// Two decodes of 74 MB each, with room for one: never both at once.
class OneDecodeAtATime : public UploadBounds {
 protected:
  std::int64_t budget() const override { return 100 << 20; }
};

TEST_F(OneDecodeAtATime, ASecondLargeDecodeWaitsOrIsToldToComeBack) {
  const auto& bytes = slow_jpeg();
  staff_token();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = status_kib("VmRSS:");
  auto first = std::async(std::launch::async, [&] { return upload(bytes); });
  auto second = std::async(std::launch::async, [&] { return upload(bytes); });
  const Answer answers[] = {first.get(), second.get()};
  const long peak = status_kib("VmHWM:");

  int stored = 0;
  for (const auto& a : answers) {
    if (a.status == 201) {
      ++stored;
      continue;
    }
    EXPECT_EQ(a.status, 503) << a.body.dump();
    EXPECT_EQ(a.body["error"]["code"], "SERVICE_UNAVAILABLE");
    EXPECT_FALSE(a.headers.find("Retry-After") == a.headers.end());
  }
  EXPECT_GE(stored, 1);
  EXPECT_LT(peak - before, 120 * 1024) << "both decodes ran at once: the peak grew by " << (peak - before) / 1024
                                       << " MiB";
}

TEST_F(UploadBounds, ADecodeWhoseClientHasGoneStops) {
  const auto& bytes = slow_jpeg();
  const auto request = upload_request(staff_token(), bytes);
  // What the decode costs when left to finish: the measure below means nothing without it.
  const double whole_start = cpu_seconds();
  ASSERT_EQ(upload(bytes).status, 201);
  const double whole = cpu_seconds() - whole_start;
  ASSERT_GT(whole, 0.3) << "the image decodes too fast to tell";

  {
    Connection first(running_->port()), second(running_->port());
    first.send(request);
    second.send(request);
    std::this_thread::sleep_for(150ms);
  }
  const double closed = cpu_seconds();
  std::this_thread::sleep_for(1500ms);
  const double after = cpu_seconds() - closed;
  EXPECT_LT(after, whole / 4) << "the decodes went on for " << after << " s of CPU after their clients left (" << whole
                              << " s each when finished)";
  EXPECT_EQ(stored_files(), 1u);
}

TEST_F(UploadBounds, AnUploadOfAnAccountThatCanNoLongerSignInIsRefusedBeforeItsBody) {
  const auto deactivated = make_user("gone@larkspur.test", "staff", std::string(kLarkspur));
  const auto id = running_->service().storage().query(
      [](storage::Session& s) { return s.users().find_by_email("gone@larkspur.test")->id; });
  ASSERT_EQ(send("DELETE", "/api/v1/admin/staff/" + id, access_token(kAdminEmail, kAdminPassword)).status, 200);

  const auto first = login(kAdminEmail, kAdminPassword);
  ASSERT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}}).status, 200);
  clock_.advance(30);  // past the grace time for a lost answer: a reuse now revokes the family
  ASSERT_EQ(post("/api/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}}).status, 401);
  const auto revoked = first["accessToken"].get<std::string>();

  for (const auto& [name, token] : {std::pair{"deactivated account", deactivated}, {"revoked family", revoked}}) {
    Connection c(running_->port());
    c.send(upload_head(token, 4'000'000));
    const auto answer = c.answer(1s);
    EXPECT_EQ(status_of(answer), "HTTP/1.1 401 Unauthorized") << name << ": " << answer;
  }
  // An account in good standing is sent on to its body.
  Connection c(running_->port());
  c.send(upload_head(staff_token(), 4'000'000));
  EXPECT_EQ(c.answer(300ms), "") << "answered before the body came";
}

TEST_F(UploadBounds, ABodyIsReceivedIntoAPrivateFileThatGoesWithTheRequest) {
  const auto held = std::string(1'500'000, 'x');
  Connection c(running_->port());
  c.send(upload_head(staff_token(), 3'000'000) + held);
  // The half that came is in a file no one else may read, which no name leads to.
  struct stat st {};
  for (int i = 0; i < 200; ++i) {
    const auto open = open_files_in(incoming());
    if (open.size() == 1 && ::stat(open[0].c_str(), &st) == 0 && st.st_size == 1'500'000) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(open_files_in(incoming()).size(), 1u);
  EXPECT_EQ(st.st_size, 1'500'000);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_TRUE(std::filesystem::is_empty(incoming()));
  c.close();

  const auto large_png_bytes = large_png(200'000);
  const struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"stored", large_png_bytes, 201},
      {"refused as no image", std::string(200'000, 'x'), 415},
      {"refused as damaged", large_png_bytes.substr(0, 150'000), 400},
  };
  for (const auto& k : cases) EXPECT_EQ(upload(k.bytes).status, k.status) << k.name;
  for (int i = 0; i < 100 && !open_files_in(incoming()).empty(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(open_files_in(incoming()).empty()) << "a request left its body's file open";
  EXPECT_TRUE(std::filesystem::is_empty(incoming()));
}

// The built service: a stop during a decode, and a kill in the middle of a body.
class UploadProcess : public ::testing::Test {
 protected:
  void start() {
    port_ = free_port();
    child_ = std::make_unique<Child>(process_env(port_, data()), dir_.path() / "out.txt", dir_.path() / "err.txt");
    ASSERT_TRUE(wait_for_port(port_)) << read_file(dir_.path() / "err.txt");
  }
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::string token() {
    httplib::Client c("127.0.0.1", port_);
    const Json body{{"email", kAdminEmail}, {"password", kAdminPassword}};
    const auto res = c.Post("/api/v1/auth/login", body.dump(), "application/json");
    return res && res->status == 200 ? Json::parse(res->body)["data"]["accessToken"].get<std::string>() : "";
  }

  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<Child> child_;
};

TEST_F(UploadProcess, SigtermDuringADecodeEndsItPromptlyAndStoresNothing) {
  const auto& bytes = slow_jpeg();
  start();
  Connection c(port_);
  c.send(upload_request(token(), bytes));
  std::this_thread::sleep_for(200ms);

  const auto signalled = std::chrono::steady_clock::now();
  child_->signal(SIGTERM);
  const auto status = child_->wait_for(3s);
  ASSERT_TRUE(status) << "still running 3 s after SIGTERM";
  EXPECT_EQ(*status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2500ms);
  EXPECT_EQ(status_of(c.answer(1s)), "HTTP/1.1 503 Service Unavailable");

  EXPECT_TRUE(std::filesystem::is_empty(data() / "media"));
  const auto storage = storage::open_storage(test_settings(data()));
  const auto unshown = storage->query([](storage::Session& s) { return s.media().unnamed_before(INT64_MAX); });
  EXPECT_TRUE(unshown.empty()) << "an upload was recorded after the stop began";
}

TEST_F(UploadProcess, NoBodyFileOutlivesAKillAndTheStartSweepsStrays) {
  start();
  const auto admin = token();
  Connection c(port_);
  c.send(upload_head(admin, 3'000'000) + std::string(1'000'000, 'x'));
  std::this_thread::sleep_for(200ms);
  child_->signal(SIGKILL);
  child_->wait();
  // As a kill between a file's creation and its unlinking would leave it.
  std::ofstream(data() / "incoming" / (std::string(32, 'c') + ".part")) << "partial";

  start();
  EXPECT_TRUE(std::filesystem::is_empty(data() / "incoming"));
  EXPECT_EQ(child_->stop(), 0);
}

}  // namespace
}  // namespace brimhale::testing
