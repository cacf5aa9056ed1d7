/*
 * Gives each shell run a private home and spawns it there. TestHome makes a fresh temporary root
 * with home, data, cache, config and runtime folders, and removes it on destruction. environment()
 * points HOME and the XDG variables at those folders. install_recording_browser registers a script
 * as the default http and https handler, and the script logs every URL it is handed. ShellProcess
 * spawns an executable with only that environment, stdin and stdout on /dev/null and stderr in a
 * file under the root. It then polls waitpid, caches the decoded exit status and kills a shell
 * still running when it is destroyed.
 */
#include "shell_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brimhale::testing {
namespace {

std::filesystem::path make_root(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder for this user only, so
  // two homes with the same name still get separate roots.
  std::filesystem::path pattern = std::filesystem::path(base ? base : "/tmp") / ("brimhale-" + name + "-XXXXXX");
  std::string text = pattern.string();
  if (mkdtemp(text.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + text);
  return text;
}

int decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A killed process is mapped as a shell would map it: SIGKILL, signal 9, gives 137. Any other
  // status gives -1.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

TestHome::TestHome(const std::string& name) : root_(make_root(name)) {
  for (const char* folder : {"home", "data", "cache", "config", "runtime"})
    std::filesystem::create_directories(root_ / folder);
  // The XDG base directory rules require the runtime folder to be accessible to its owner only.
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
}

TestHome::~TestHome() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void TestHome::install_recording_browser() const {
  const auto script = root_ / "recording-browser";
  const auto log = root_ / "opened-in-browser.txt";
  {
    std::ofstream file(script);
    // The script appends its first argument, which is the URL that %u in the desktop entry passes,
    // as one line of the log.
    file << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(data_home() / "applications");
  {
    std::ofstream entry(data_home() / "applications" / "brimhale-test-browser.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" << script.string()
          << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  }
  // The default-handler list goes in root/config, the folder XDG_CONFIG_HOME names, so the shell's
  // http and https opens reach the recording script.
  std::ofstream defaults(root_ / "config" / "mimeapps.list");
  defaults << "[Default Applications]\nx-scheme-handler/http=brimhale-test-browser.desktop\n"
              "x-scheme-handler/https=brimhale-test-browser.desktop\n";
}

std::vector<std::string> TestHome::opened_in_browser() const {
  std::ifstream file(root_ / "opened-in-browser.txt");
  std::stringstream text;
  text << file.rdbuf();
  // When nothing was opened the log does not exist, and the list comes back empty.
  return lines_of(text.str());
}

std::vector<std::string> TestHome::environment() const {
  std::vector<std::string> entries{
      "HOME=" + (root_ / "home").string(),
      "XDG_DATA_HOME=" + (root_ / "data").string(),
      "XDG_CACHE_HOME=" + (root_ / "cache").string(),
      "XDG_CONFIG_HOME=" + (root_ / "config").string(),
      "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
  };
  // Only these three are taken from the test's own environment; the child receives no other
  // variables.
  for (const char* name : {"DISPLAY", "PATH", "XAUTHORITY"})
    if (const char* value = std::getenv(name)) entries.push_back(std::string(name) + "=" + value);
  return entries;
}

ShellProcess::ShellProcess(const std::string& executable, const TestHome& home, const std::string& log_name,
                           std::vector<std::string> arguments)
    : stderr_path_(home.root() / (log_name + ".stderr")) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // O_TRUNC starts each run with an empty log, so an earlier run under the same log name leaves
  // nothing behind in it.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto environment = home.environment();
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = executable;
  std::vector<char*> argv{program.data()};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // environment, program and arguments all outlive this call, which keeps the pointers in envp and
  // argv valid. posix_spawn returns an error number rather than setting errno.
  int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + executable);
}

ShellProcess::~ShellProcess() {
  if (running()) {
    kill(pid_, SIGKILL);
    // A shell still running at destruction is killed outright, then waited for for up to five
    // seconds.
    wait_for_exit(std::chrono::seconds(5));
  }
}

std::optional<int> ShellProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The status is cached because waitpid reaps the child: once reaped, another waitpid for the
  // same pid would no longer report it.
  while (!status_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = decode(status);
      break;
    }
    // With a zero limit this loop makes one non-blocking check and stops, which is how running()
    // asks.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

void ShellProcess::terminate(std::chrono::milliseconds limit) {
  if (!running()) return;
  kill(pid_, SIGTERM);
  // Waits up to limit after SIGTERM, then sends SIGKILL and waits at most five more seconds.
  if (!wait_for_exit(limit)) {
    kill(pid_, SIGKILL);
    wait_for_exit(std::chrono::seconds(5));
  }
}

bool ShellProcess::running() {
  return !wait_for_exit(std::chrono::milliseconds(0));
}

std::string ShellProcess::standard_error() const {
  std::ifstream file(stderr_path_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace brimhale::testing
