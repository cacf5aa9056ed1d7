#pragma once
// A shell executable started for one test, with its own home and XDG
// folders and its standard error kept in a file.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::testing {

// A fresh folder that holds HOME, the XDG folders and the process's logs.
class TestHome {
 public:
  explicit TestHome(const std::string& name);
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] std::filesystem::path data_home() const { return root_ / "data"; }
  // Makes a recording program the desktop's browser for this home; the
  // addresses it was asked to open, one a line, go to opened_in_browser().
  void install_recording_browser() const;
  [[nodiscard]] std::vector<std::string> opened_in_browser() const;
  // KEY=VALUE entries for a child: this home plus DISPLAY and PATH.
  [[nodiscard]] std::vector<std::string> environment() const;

 private:
  std::filesystem::path root_;
};

class ShellProcess {
 public:
  ShellProcess(const std::string& executable, const TestHome& home, const std::string& log_name,
               std::vector<std::string> arguments = {});
  ~ShellProcess();  // kills the process if it still runs
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // The exit status (128 + signal when killed by one), or nothing if it is
  // still running when the wait is over.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  [[nodiscard]] bool running();
  // SIGTERM, then SIGKILL if it has not ended within the wait.
  void terminate(std::chrono::milliseconds limit);
  [[nodiscard]] std::string standard_error() const;
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path stderr_path_;
};

// Non-empty lines of text.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace brimhale::testing
