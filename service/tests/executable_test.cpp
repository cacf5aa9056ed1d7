// The built executable: settings from the environment, first start, the
// request log and a clean stop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/crypto.hpp"
#include "invites/invitations.hpp"
#include "service_fixture.hpp"
#include "storage/factory.hpp"

namespace brimhale::testing {
namespace {

// Binds a loopback socket to port 0 so the kernel picks a free port, reads it back, and closes the
// socket so the service can bind that port next.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Reads the whole file into a string; used for the child's captured stdout and stderr.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The service as a child process with the given environment.
class Child {
 public:
  // In the child, stdout and stderr go to the given files, truncated on each start, and the
  // service runs with only the listed environment; if exec fails the child exits with 127. The
  // parent keeps only the pid.
  Child(const std::vector<std::string>& env, const std::filesystem::path& out, const std::filesystem::path& err) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      std::vector<char*> envp;
      for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(SERVICE_PATH), nullptr};
      ::execve(SERVICE_PATH, argv, envp.data());
      ::_exit(127);
    }
  }
  // A child that is still running is killed with SIGKILL and reaped, so a test that stops early
  // does not leave the service holding its port.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // SIGTERM, then the exit status.
  int stop() {
    ::kill(pid_, SIGTERM);
    return wait();
  }
  // Reaps the child and clears pid_ so the destructor does not signal it again; a child ended by a
  // signal reads as -1.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// Polls the API root up to 200 times, 25 ms apart, about five seconds in all, and takes any HTTP
// answer as ready, whatever its status.
bool wait_for_port(int port) {
  for (int i = 0; i < 200; ++i) {
    httplib::Client c("127.0.0.1", port);
    if (c.Get("/api/v1/")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// Starts the service on a fresh data folder. Checks that the one-time password works, that the
// secret files are private, and that the request log names routes and users but shows no password
// or token. Then checks that a restart keeps the account.
TEST(Executable, FirstStartGeneratesSecretsAndLogsWithoutThem) {
  TempDir dir;
  const int port = free_port();
  const std::vector<std::string> env{"BRIMHALE_LISTEN=127.0.0.1:" + std::to_string(port),
                                     "BRIMHALE_DATA_DIR=" + (dir.path() / "data").string(),
                                     "BRIMHALE_ADMIN_EMAIL=owner@brimhale.test", "BRIMHALE_PASSWORD_HASH_COST=minimal"};
  const auto out = dir.path() / "out.txt";
  const auto err = dir.path() / "err.txt";
  Child child(env, out, err);
  ASSERT_TRUE(wait_for_port(port)) << read_file(err);

  // The generated superadmin password, printed once, signs in.
  const auto printed = read_file(out);
  const auto at = printed.find("password ");
  ASSERT_NE(at, std::string::npos) << printed;
  // The password runs from just after "password " (9 characters) to the end of that line.
  const auto password = printed.substr(at + 9, printed.find('\n', at) - at - 9);
  httplib::Client c("127.0.0.1", port);
  const Json body{{"email", "owner@brimhale.test"}, {"password", password}};
  const auto signed_in = c.Post("/api/v1/auth/login", body.dump(), "application/json");
  ASSERT_TRUE(signed_in);
  ASSERT_EQ(signed_in->status, 200) << signed_in->body;
  const auto tokens = Json::parse(signed_in->body)["data"];

  // The signing secret sits in the data folder, readable by us alone.
  struct stat st {};
  // Mode bits are masked to 0777, so 0600 means read and write for the owner and nothing for
  // anyone else.
  for (const auto* kept : {"jwt-secret", "callback-secret"}) {
    ASSERT_EQ(::stat((dir.path() / "data" / kept).c_str(), &st), 0) << kept;
    EXPECT_EQ(st.st_mode & 0777, 0600) << kept;
  }

  // The invitation is written straight into the same data folder through storage, so its token can
  // then be sent in both the path and the query string.
  const auto invite =
      invites::create_invitation(*storage::open_storage(test_settings(dir.path() / "data")),
                                 {"n@x.test", "N", "M", "staff", std::string(kLarkspur)}, 3600, std::time(nullptr));
  // These requests put secrets in the path, the query string, a header and a body; their answers
  // do not matter, only what the log writes about them.
  c.Get(("/api/v1/invites/" + invite.token + "?token=" + invite.token).c_str());
  c.Get(("/api/v1/admin/media/upload?access_token=" + tokens["accessToken"].get<std::string>()).c_str(),
        {{"Authorization", "Bearer " + tokens["accessToken"].get<std::string>()}});
  c.Post("/api/v1/auth/refresh", Json{{"refreshToken", tokens["refreshToken"]}}.dump(), "application/json");

  EXPECT_EQ(child.stop(), 0);
  const auto log = read_file(err);
  for (const auto& secret :
       {password, invite.token, tokens["accessToken"].get<std::string>(), tokens["refreshToken"].get<std::string>()}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "log shows a secret:\n" << log;
  }
  // The invite token in the path is logged as the route pattern {token}.
  EXPECT_NE(log.find("GET /api/v1/invites/{token} 200"), std::string::npos) << log;
  const auto access = tokens["accessToken"].get<std::string>();
  const auto first = access.find('.');
  // The claims are the middle base64url part, between the first and last dots; sub holds the user
  // id that the log line must show.
  const auto claims = common::base64url_decode(access.substr(first + 1, access.rfind('.') - first - 1));
  const auto user_id = Json::parse(claims.value_or("{}")).value("sub", "?");
  EXPECT_NE(log.find("POST /api/v1/auth/login 200"), std::string::npos) << log;
  EXPECT_NE(log.find("user=" + user_id), std::string::npos) << log;
  // No '?' anywhere in the log, so no query string was written.
  EXPECT_EQ(log.find('?'), std::string::npos) << log;

  // A second start keeps the account and prints no password.
  Child again(env, out, err);
  ASSERT_TRUE(wait_for_port(port)) << read_file(err);
  EXPECT_EQ(read_file(out).find("password"), std::string::npos);
  EXPECT_EQ(again.stop(), 0);
}

// An unparsable upload limit makes the service exit with code 2 and name the setting on stderr.
TEST(Executable, BadSettingIsReportedByName) {
  TempDir dir;
  const auto out = dir.path() / "out.txt";
  const auto err = dir.path() / "err.txt";
  Child child({"BRIMHALE_DATA_DIR=" + dir.path().string(), "BRIMHALE_UPLOAD_LIMIT=lots"}, out, err);
  EXPECT_EQ(child.wait(), 2);
  EXPECT_NE(read_file(err).find("BRIMHALE_UPLOAD_LIMIT"), std::string::npos);
}

}  // namespace
}  // namespace brimhale::testing
