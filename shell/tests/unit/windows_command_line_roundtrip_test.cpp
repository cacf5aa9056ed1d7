// Installer argument lists written into one command line, started under
// wine through CreateProcessW and split again by CommandLineToArgvW: what
// the program receives must be the list.
#include "updater/installer.hpp"
#include "updater/windows_command_line.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using brimhale::updater::InstallCommand;
using brimhale::updater::InstallMode;

// Wine maps the Unix root to drive Z:, so an absolute path such as /tmp/p.exe becomes
// Z:\tmp\p.exe.
std::string windows_path(const fs::path& path) {
  std::string out = "Z:" + fs::absolute(path).string();
  for (auto& c : out) c = c == '/' ? '\\' : c;
  return out;
}

// The arguments (after the program's own path) that each command line gives.
std::vector<std::vector<std::string>> split_under_wine(const std::vector<std::string>& lines) {
  // Wine's location comes from the environment. One shell command starts it once for all lines,
  // which are passed through a JSON file.
  const char* wine = std::getenv("BRIMHALE_WINE");
  if (wine == nullptr) throw std::runtime_error("BRIMHALE_WINE is not set: run through run-under-wine.sh");
  const fs::path dir = BRIMHALE_ROUNDTRIP_DIR;
  fs::create_directories(dir);
  std::ofstream(dir / "lines.json") << nlohmann::json(lines).dump();
  // The launch probe runs under wine with the argv probe's Windows path and the JSON file. Output
  // and errors both go to split.txt, and stdin is /dev/null so nothing waits on input.
  const std::string command = std::string("'") + wine + "' '" + BRIMHALE_LAUNCH_PROBE + "' '" +
                              windows_path(BRIMHALE_ARGV_PROBE) + "' '" + (dir / "lines.json").string() + "' > '" +
                              (dir / "split.txt").string() + "' 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "split.txt");
  std::vector<std::vector<std::string>> out;
  std::string text, all;
  // Only lines starting with [ are probe results. Each is a JSON array whose first element is the
  // program path as received. Callers pair split[i] with input line i.
  while (std::getline(in, text)) {
    all += text + "\n";
    if (text.empty() || text.front() != '[') continue;  // wine's own notices
    auto argv = nlohmann::json::parse(text).get<std::vector<std::string>>();
    if (argv.empty()) throw std::runtime_error("the probe received no program path");
    argv.erase(argv.begin());
    out.push_back(std::move(argv));
  }
  // A nonzero status or a count mismatch throws with all captured output, so a dropped line cannot
  // shift results onto the wrong case.
  if (status != 0 || out.size() != lines.size()) {
    throw std::runtime_error("the probe runs failed (status " + std::to_string(status) + "):\n" + all);
  }
  return out;
}

// Both paths contain spaces, so the program path itself needs quoting on the command line.
const fs::path kNsisInstaller = "C:\\Users\\Ann Lee\\AppData\\Local\\Temp\\Brimhale OS-0.2.0-installer.exe";
const fs::path kMsiPackage = "C:\\Users\\Ann Lee\\AppData\\Local\\Temp\\Brimhale OS-0.2.0-installer.msi";

struct Case {
  std::string name;
  InstallCommand command;
};

// Application arguments that need every quoting rule.
const std::vector<std::vector<std::string>> kAppArgs = {
    {},
    {"--profile", "front desk"},
    {"/safe", "C:\\Program Files\\", "a\\\\b", "tab\there", ""},
    {"say \"hi\"", "\\\"", "trailing\\", "Zoë"},
};

// Three modes times four application-argument lists times three builders give 36 cases. Each MSI
// case passes REINSTALL=ALL and C:\Windows to msi_command.
std::vector<Case> installer_cases() {
  std::vector<Case> cases;
  const std::vector<std::pair<InstallMode, std::string>> modes = {
      {InstallMode::Passive, "passive"}, {InstallMode::BasicUi, "basic"}, {InstallMode::Quiet, "quiet"}};
  const std::vector<std::string> installer_args = {"/D=C:\\Apps\\Brimhale", "/NCRC"};
  for (const auto& [mode, mode_name] : modes) {
    for (std::size_t i = 0; i < kAppArgs.size(); ++i) {
      const auto suffix = mode_name + "-app-args-" + std::to_string(i);
      cases.push_back({"nsis-" + suffix, brimhale::updater::nsis_command(kNsisInstaller, mode, {}, kAppArgs[i])});
      cases.push_back({"nsis-with-installer-args-" + suffix,
                       brimhale::updater::nsis_command(kNsisInstaller, mode, installer_args, kAppArgs[i])});
      cases.push_back({"msi-" + suffix, brimhale::updater::msi_command(kMsiPackage, mode, {"REINSTALL=ALL"},
                                                                       kAppArgs[i], "C:\\Windows")});
    }
  }
  return cases;
}

// Tests join_windows_command_line on the argument vectors the builders produce, apart from the
// builders' own command_line strings.
TEST(WindowsCommandLine, InstallerListsJoinedComeBackUnchanged) {
  const auto cases = installer_cases();
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(brimhale::updater::join_windows_command_line(c.command.arguments));
  const auto split = split_under_wine(lines);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(split[i], cases[i].command.arguments) << cases[i].name << "\n  command line: " << lines[i];
  }
}

// The line the update facility hands over: the application's arguments
// quoted (a "/" too), the configured installer arguments as written.
TEST(WindowsCommandLine, NsisHandOverLineGivesItsList) {
  // Only NSIS cases are kept, because here the command_line string the builder wrote is compared
  // with its argument list.
  std::vector<Case> cases;
  for (const auto& c : installer_cases()) {
    if (c.name.starts_with("nsis-")) cases.push_back(c);
  }
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.command.command_line);
  const auto split = split_under_wine(lines);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(split[i], cases[i].command.arguments) << cases[i].name << "\n  command line: " << lines[i];
  }
}

// Covers empty arguments, quotes, runs of backslashes before a quote or at the end, tab and
// newline, and non-ASCII text.
TEST(WindowsCommandLine, ArgumentsThatNeedEveryRuleComeBackUnchanged) {
  const std::vector<std::vector<std::string>> lists = {
      {""},
      {"", ""},
      {"plain"},
      {"two words", "three more words"},
      {"\"", "\"\"", "a\"b"},
      {"\\", "\\\\", "a\\", "a\\\\"},
      {"\\\"", "\\\\\"", "x\\\\\"y z"},
      {"C:\\Program Files\\Brimhale OS\\", "D:\\data\\"},
      {"tab\tinside", "line\nbreak"},
      {"Zoë Müller", "価格"},
      {"/S", "/D=C:\\x y"},
  };
  std::vector<std::string> lines;
  for (const auto& list : lists) lines.push_back(brimhale::updater::join_windows_command_line(list));
  const auto split = split_under_wine(lines);
  for (std::size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(split[i], lists[i]) << "command line: " << lines[i];
}

}  // namespace
