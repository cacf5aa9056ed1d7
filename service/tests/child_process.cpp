/*
 * Test helpers that run the built service binary as a separate process. free_port gets an unused
 * loopback port from the kernel, and wait_for_port polls the service's API root until it answers.
 * Child forks and execs SERVICE_PATH with a chosen environment, sending stdout and stderr to
 * files. stop, wait and wait_for reap the child and set pid_ to -1, and the destructor kills and
 * reaps only while pid_ is still positive.
 */
#include "child_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace brimhale::testing {

// Binding with sin_port left at zero makes the kernel pick a port, and getsockname reads back
// which one it chose.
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

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Any HTTP response counts as up, whatever its status; 200 tries with 25 ms sleeps give roughly
// five seconds plus request time.
bool wait_for_port(int port) {
  for (int i = 0; i < 200; ++i) {
    httplib::Client c("127.0.0.1", port);
    if (c.Get("/api/v1/")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

Child::Child(const std::vector<std::string>& env, const std::filesystem::path& out, const std::filesystem::path& err,
             std::optional<mode_t> umask) {
  pid_ = ::fork();
  if (pid_ == 0) {
    // The umask is set before the two opens, so it also masks their 0600 mode and any files the
    // service creates.
    if (umask) ::umask(*umask);
    // O_TRUNC makes each run start with empty output files; dup2 then points fds 1 and 2 at them.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> envp;
    // execve takes non-const pointers but does not write through them, and `env` stays alive in
    // the child's copy of memory until exec replaces it.
    for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(SERVICE_PATH), nullptr};
    ::execve(SERVICE_PATH, argv, envp.data());
    ::_exit(127);
  }
}

// SIGKILL then waitpid, so a child the test never stopped is both ended and reaped.
Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

int Child::stop() {
  ::kill(pid_, SIGTERM);
  return wait();
}

// A normal exit(3) returns 3; death by a signal such as SIGTERM returns -1.
int Child::wait() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls with WNOHANG every 10 ms; on timeout pid_ is left set, so the destructor can still kill
// it.
std::optional<int> Child::wait_for(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

void Child::signal(int sig) const {
  ::kill(pid_, sig);
}

long Child::resident_kib() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // The line looks like "VmRSS:    1234 kB"; stol skips the spaces and stops at " kB", giving
    // 1234. The result is -1 if the status file or the line is absent.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace brimhale::testing
