#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::testing {

int free_port();
std::string read_file(const std::filesystem::path& p);
// Whether the service answers on the port within a few seconds.
bool wait_for_port(int port);

// The built service as a child process with the given environment.
class Child {
 public:
  Child(const std::vector<std::string>& env, const std::filesystem::path& out, const std::filesystem::path& err,
        std::optional<mode_t> umask = std::nullopt);
  ~Child();
  // SIGTERM, then the exit status.
  int stop();
  int wait();
  // The exit status if it exits within `limit`; nullopt (still running) otherwise.
  std::optional<int> wait_for(std::chrono::milliseconds limit);
  void signal(int sig) const;
  pid_t pid() const { return pid_; }
  // Resident memory, in KiB, from /proc.
  long resident_kib() const;

 private:
  pid_t pid_ = -1;
};

}  // namespace brimhale::testing
