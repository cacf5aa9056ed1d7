// A shell build that embeds our fixture page in place of the console: the
// page drives the bridge and reports what it saw to a loopback server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>

#include "display_session.hpp"
#include "report_server.hpp"
#include "shell_process.hpp"
#include "x11_probe.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Paths of ours whose escapes do not decode, in the order the page loads them.
const std::vector<std::string> kOwnPaths = {"/%", "/%zz", "/bookings%", "/a%2", "/rooms%G0"};

// One run of the fixture shell until the page has reported everything,
// then its window is closed.
struct FixtureRun {
  // Each report field holds what the page posted under one name, or stays empty when nothing came
  // within its wait. A field can also hold the page's "error" report, because wait_for returns
  // that report in place of any name once it has arrived.
  std::optional<Report> bridge;
  std::optional<Report> painted;
  std::optional<Report> route;
  std::optional<Report> stayed;
  std::optional<Report> failed_load;
  std::optional<Report> remote;
  // One entry per kOwnPaths element, in the same order, pushed even when empty, so after
  // construction its size matches kOwnPaths.
  std::vector<std::optional<Report>> own_paths;
  std::optional<Report> about_blank;
  // Empty when the shell had not exited 15 seconds after its windows were asked to close.
  // Otherwise it holds the decoded status, which is 128 plus the signal number for a killed
  // process.
  std::optional<int> exit_status;
  std::string standard_error;
  // Empty when take_picture was false or the screenshot command failed.
  std::filesystem::path picture;
  // The URLs the recording browser was handed, one per line of its log, in the order they were
  // opened.
  std::vector<std::string> opened_in_browser;

  // Order matters here. The server is bound, and the screenshot hook and recording browser are
  // installed, before the shell starts, so no early report or browser open is missed. At the end
  // of this scope the shell is destroyed first (killed if still running), then the probe, then the
  // server.
  FixtureRun(const TestHome& home, bool take_picture, const std::string& executable = BRIMHALE_SHELL_FIXTURE) {
    ReportServer server(BRIMHALE_TEST_REPORT_PORT);
    // The hook runs while the page is still waiting for its answer to "painted", so the picture
    // shows the page as it was when it reported.
    if (take_picture) server.before_answering("painted", [this] { picture = screenshot("fixture-page.png"); });
    home.install_recording_browser();
    X11Probe x;
    ShellProcess shell(executable, home, "fixture");
    // Reports stay stored once they arrive, so these waits need not follow arrival order, and a
    // report that is already in returns at once. The first wait is the longest because it also
    // covers the shell's start.
    bridge = server.wait_for("bridge", 60s);
    painted = server.wait_for("painted", 20s);
    route = server.wait_for("route", 20s);
    stayed = server.wait_for("stayed", 20s);
    failed_load = server.wait_for("failedLoad", 20s);
    for (std::size_t step = 0; step < kOwnPaths.size(); ++step)
      own_paths.push_back(server.wait_for("ownPath" + std::to_string(step), 10s));
    about_blank = server.wait_for("aboutBlank", 10s);
    // The page from elsewhere would have reported at once.
    remote = server.wait_for("remote", 1s);
    for (auto window : x.windows_titled("Brimhale OS")) x.request_close(window);
    exit_status = shell.wait_for_exit(15s);
    // Read after the exit wait, so both logs are complete for a shell that exited; for one that
    // did not, they hold whatever was written so far.
    standard_error = shell.standard_error();
    opened_in_browser = home.opened_in_browser();
  }
};

// Function-local statics: the first test that calls this starts the one shared fixture run, and
// every later test reads the same results. home is built first, so it is destroyed last at program
// exit, removing its folder after run is gone.
const FixtureRun& shared_run() {
  static TestHome home("fixture-page");
  static FixtureRun run(home, true);
  return run;
}

// Throws rather than returning null, so every test that relies on the bridge report fails with the
// shell's standard error in its message.
const json& calls_report() {
  const auto& run = shared_run();
  if (!run.bridge) throw std::runtime_error("the fixture page sent no bridge report; stderr:\n" + run.standard_error);
  return run.bridge->body;
}

// Returns the outcome of the first recorded call whose command and arguments both equal the given
// ones as JSON. That lets plugin:window|title with {} be told apart from plugin:window|title with
// {"label":"other"}. Throws when the page made no such call.
json outcome_of(const std::string& cmd, const json& args) {
  for (const auto& call : calls_report().at("calls"))
    if (call.at("cmd") == cmd && call.at("args") == args) return call.at("outcome");
  throw std::runtime_error("the page made no call of " + cmd + " with " + args.dump());
}

// One bridge call, and the exact outcome object the page must have recorded for it.
struct CallCase {
  std::string cmd;
  json args;
  json outcome;
};

class FixtureCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(FixtureCalls, SettleWithTheExactAnswer) {
  EXPECT_EQ(outcome_of(GetParam().cmd, GetParam().args), GetParam().outcome);
}

// These build the outcome shapes the page reports: {"state":"resolved","value":...} and
// {"state":"rejected","error":...}. none() is the empty object used as the arguments of a call
// made without any.
json resolved(json value) {
  return {{"state", "resolved"}, {"value", std::move(value)}};
}
json rejected(std::string text) {
  return {{"state", "rejected"}, {"error", std::move(text)}};
}
json none() {
  return json::object();
}

// Each CallCase becomes its own test. The two __channel__|fetch cases differ only in their
// arguments: one lacks id, the other has id 0.
INSTANTIATE_TEST_SUITE_P(
    Bridge, FixtureCalls,
    ::testing::Values(
        CallCase{"plugin:app|name", none(), resolved("Brimhale OS")},
        CallCase{"plugin:app|version", none(), resolved("0.1.1")},
        CallCase{"plugin:app|identifier", none(), resolved(BRIMHALE_IDENTIFIER)},
        CallCase{"plugin:app|toolkit_version", none(), resolved("0.1.0")},
        CallCase{"plugin:app|bundle_type", none(), rejected("Command bundle_type not found")},
        CallCase{"plugin:window|title", none(), resolved("Brimhale OS")},
        CallCase{"plugin:window|is_maximized", none(), resolved(true)},
        CallCase{"plugin:window|is_decorated", none(), resolved(true)},
        CallCase{"plugin:window|is_resizable", none(), resolved(true)},
        CallCase{"plugin:window|title", json::object({{"label", "other"}}), rejected("window not found: other")},
        CallCase{"plugin:window|set_title", json::object({{"title", "changed"}}),
                 rejected("Command plugin:window|set_title not allowed by ACL")},
        CallCase{"plugin:window|close", none(), rejected("Command plugin:window|close not allowed by ACL")},
        CallCase{"plugin:webview|create_webview_window", none(),
                 rejected("Command plugin:webview|create_webview_window not allowed by ACL")},
        CallCase{"plugin:updater|check", json::object({{"target", 5}}),
                 rejected("invalid args `target` for command `check`: invalid type: number 5, expected a string")},
        CallCase{"plugin:updater|download_and_install", none(),
                 rejected("invalid args `rid` for command `download_and_install`: command download_and_install "
                          "missing required key rid")},
        CallCase{"plugin:log|log", none(), rejected("Command plugin:log|log not allowed by ACL")},
        CallCase{"plugin:process|restart", none(), rejected("Command plugin:process|restart not allowed by ACL")},
        CallCase{"plugin:tray|new", none(), rejected("Command new not found")},
        CallCase{"plugin:resources|close", json::object({{"rid", 7}}), rejected("The resource id 7 is invalid.")},
        CallCase{"plugin:__channel__|fetch", none(),
                 rejected("invalid args `id` for command `fetch`: command fetch missing required key id")},
        CallCase{"plugin:__channel__|fetch", json::object({{"id", 0}}), resolved(json::array())},
        CallCase{"foo", none(), rejected("Command foo not found")}));

TEST(FixtureRun, ThePageScriptTakesTheChannelOffTheWindow) {
  // The page reports typeof results as strings, so "undefined" means the property was gone by the
  // time the page script looked.
  EXPECT_EQ(calls_report().at("channelOnWindow"), "undefined");
}

TEST(FixtureRun, OverlappingCallsEachSettleWithTheirOwnAnswer) {
  // The array keeps the order in which the four calls were made, so an answer delivered to the
  // wrong call shows up as a name where a version belongs.
  EXPECT_EQ(calls_report().at("overlapping"),
            json::array({resolved("Brimhale OS"), resolved("0.1.1"), resolved("Brimhale OS"), resolved("0.1.1")}));
}

TEST(FixtureRun, StartPageOpensAtTheRootWithTheBridgeInstalledFirst) {
  EXPECT_EQ(calls_report().at("startPath"), "/");
  // "object" is the typeof the bridge had when the start page's own script first ran.
  EXPECT_EQ(calls_report().at("bridgeAtStart"), "object");
  EXPECT_EQ(calls_report().at("pattern"), "brownfield");
}

TEST(FixtureRun, InnerSizeIsTheMaximizedClientArea) {
  auto outcome = outcome_of("plugin:window|inner_size", none());
  ASSERT_EQ(outcome.at("state"), "resolved") << outcome.dump();
  EXPECT_EQ(outcome.at("value").at("width"), 1920);
  EXPECT_GT(outcome.at("value").at("height").get<int>(), 900);
}

// Keeps, in order, the lines of text that start with prefix; lines_of has already dropped empty
// lines.
std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
  auto lines = lines_of(text);
  std::erase_if(lines, [&](const std::string& line) { return !line.starts_with(prefix); });
  return lines;
}

TEST(FixtureRun, CallsWithoutTheRunsKeyGetNoAnswerAndOneLineEach) {
  // A call the shell drops is never answered.
  EXPECT_EQ(calls_report().at("keyless"), json({{"state", "pending"}}));
  EXPECT_EQ(calls_report().at("wrongKey"), json({{"state", "pending"}}));
  // These two lines must be the bridge's entire output, in this order. Any other line starting
  // with "bridge:", including one for an answered call, fails the test.
  auto lines = lines_starting(shared_run().standard_error, "bridge:");
  EXPECT_EQ(lines,
            (std::vector<std::string>{"bridge: dropped a call of \"plugin:app|name\" without bridge key",
                                      "bridge: dropped a call of \"plugin:app|version\" with a wrong bridge key"}));
}

TEST(FixtureRun, CrossOriginReportsComeFromOurOrigin) {
  // saw_preflight_ never resets, so preflighted only shows that some OPTIONS request reached the
  // server before this report was stored, not that one was made for this report.
  ASSERT_TRUE(shared_run().bridge);
  EXPECT_EQ(shared_run().bridge->origin, "brimhale://localhost");
  EXPECT_TRUE(shared_run().bridge->preflighted);
}

TEST(FixtureRun, AssetsAreServedWithTheirTypesAndNoPolicy) {
  const auto& report = calls_report();
  EXPECT_EQ(report.at("bookingsType"), "text/html");
  EXPECT_EQ(report.at("bookingsIsStartPage"), true);
  EXPECT_EQ(report.at("missingScriptType"), "text/javascript");
  EXPECT_TRUE(report.at("indexCsp").is_null());
  ASSERT_TRUE(shared_run().painted);
  EXPECT_EQ(shared_run().painted->body.at("styledColor"), "rgb(12, 34, 56)");
}

TEST(FixtureRun, LoadingARouteShowsTheStartPage) {
  ASSERT_TRUE(shared_run().route) << "no report from /bookings";
  const auto& body = shared_run().route->body;
  EXPECT_EQ(body.at("path"), "/bookings");
  EXPECT_EQ(body.at("styledColor"), "rgb(12, 34, 56)");
  EXPECT_EQ(body.at("bridgeAtStart"), "object");
}

// The report server's host and port as they appear in URLs; with port 8080 it reads
// localhost:8080.
const std::string kReportOrigin = "localhost:" + std::to_string(BRIMHALE_TEST_REPORT_PORT);

TEST(FixtureRun, APageFromElsewhereOpensInTheBrowserAndTheWindowStays) {
  ASSERT_TRUE(shared_run().stayed) << "the page did not stay after its navigation";
  EXPECT_EQ(shared_run().stayed->body.at("path"), "/bookings");
  EXPECT_EQ(shared_run().stayed->body.at("bridge"), "object");
  // /remote posts its report as soon as it loads, so remote stays empty only if that page never
  // ran in the window.
  EXPECT_FALSE(shared_run().remote) << "the page from elsewhere ran in the window; stderr:\n"
                                    << shared_run().standard_error;
  ASSERT_FALSE(shared_run().opened_in_browser.empty());
  // front() is only the first URL the browser got; the full list is checked in the failed-load
  // test below.
  EXPECT_EQ(shared_run().opened_in_browser.front(), "http://" + kReportOrigin + "/remote");
}

TEST(FixtureRun, TheBridgeStillAnswersAfterARefusedNavigation) {
  ASSERT_TRUE(shared_run().stayed) << "the page did not stay after its navigation";
  EXPECT_EQ(shared_run().stayed->body.at("callAfter"), resolved("Brimhale OS")) << shared_run().standard_error;
}

TEST(FixtureRun, ARemoteLoadThatFailsLeavesThePageAndGoesToTheBrowser) {
  // WebKit's error page in its place would never have reported.
  ASSERT_TRUE(shared_run().failed_load) << "the page was replaced; stderr:\n" << shared_run().standard_error;
  EXPECT_EQ(shared_run().failed_load->body.at("path"), "/bookings");
  EXPECT_EQ(shared_run().failed_load->body.at("callAfter"), resolved("0.1.1"));
  // The exact list, in order: the remote page; a port one above the report server's, where this
  // server does not listen; and an https address on this plain HTTP server, whose TLS handshake
  // cannot succeed.
  EXPECT_EQ(
      shared_run().opened_in_browser,
      (std::vector<std::string>{"http://" + kReportOrigin + "/remote",
                                "http://localhost:" + std::to_string(BRIMHALE_TEST_REPORT_PORT + 1) + "/closed-port",
                                "https://" + kReportOrigin + "/no-tls"}));
}

TEST(FixtureRun, OwnPathsWithEscapesThatDoNotDecodeShowTheStartPageWithItsBridge) {
  ASSERT_EQ(shared_run().own_paths.size(), kOwnPaths.size());
  for (std::size_t step = 0; step < kOwnPaths.size(); ++step) {
    const auto& report = shared_run().own_paths[step];
    // ASSERT ends the test at the first path with no report, and the failure message names that
    // path.
    ASSERT_TRUE(report) << kOwnPaths[step] << " left the window without the page; stderr:\n"
                        << shared_run().standard_error;
    EXPECT_EQ(report->body.at("path"), kOwnPaths[step]);
    EXPECT_EQ(report->body.at("bridgeAtStart"), "object");
    EXPECT_EQ(report->body.at("callAfter"), resolved("Brimhale OS")) << kOwnPaths[step];
  }
}

TEST(FixtureRun, AnAboutAddressIsRefusedWithALineAndThePageStays) {
  ASSERT_TRUE(shared_run().about_blank) << "the page was replaced; stderr:\n" << shared_run().standard_error;
  // The page reports from where it last was, the final entry of kOwnPaths, so the about:blank load
  // did not move it. Exactly one "webview:" line may appear in the whole of stderr.
  EXPECT_EQ(shared_run().about_blank->body.at("path"), kOwnPaths.back());
  EXPECT_EQ(shared_run().about_blank->body.at("callAfter"), resolved("0.1.1"));
  EXPECT_EQ(lines_starting(shared_run().standard_error, "webview:"),
            std::vector<std::string>{"webview: refused to leave the app for about:blank"});
}

// Each frame was handed the run's key and tried every way to the shell.
class FramesInThePage : public ::testing::TestWithParam<std::string> {};

TEST_P(FramesInThePage, GetNoBridgeAndNoAnswerEvenWithTheKey) {
  // frames is keyed by frame kind; a missing key fails the test with the whole object printed.
  const auto& frames = calls_report().at("frames");
  ASSERT_TRUE(frames.contains(GetParam())) << frames.dump();
  const auto& frame = frames.at(GetParam());
  EXPECT_EQ(frame.at("bridge"), "undefined");
  EXPECT_EQ(frame.at("handler"), "undefined");
  // The test reads a missing direct or viaChannel entry as that route getting no answer.
  EXPECT_FALSE(frame.contains("direct"));
  EXPECT_EQ(frame.at("channel"), "undefined");
  EXPECT_FALSE(frame.contains("viaChannel"));
  EXPECT_EQ(frame.at("parentDocument"), "refused");
}

INSTANTIATE_TEST_SUITE_P(Bridge, FramesInThePage, ::testing::Values("crossOrigin", "data", "sandboxed"));

struct MalformedCase {
  std::string name;
  std::string starts_with;
};

class MalformedCalls : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCalls, RejectWithTheirReason) {
  // Errors are matched by prefix only: whatever follows kInvalidArgs for cyclic and bigint, or
  // "the call is too large: " for oversized, is left open.
  const auto& outcome = calls_report().at("malformed").at(GetParam().name);
  ASSERT_EQ(outcome.at("state"), "rejected") << outcome.dump();
  EXPECT_TRUE(outcome.at("error").get<std::string>().starts_with(GetParam().starts_with)) << outcome.dump();
}

const std::string kInvalidArgs = "invalid args `args` for command `name`: ";

// The last argument names each test after its case, for example
// RejectWithTheirReason/loneSurrogate.
INSTANTIATE_TEST_SUITE_P(
    Bridge, MalformedCalls,
    ::testing::Values(MalformedCase{"number", kInvalidArgs + "expected an object of named arguments"},
                      MalformedCase{"array", kInvalidArgs + "expected an object of named arguments"},
                      MalformedCase{"loneSurrogate", kInvalidArgs + "a text holds a lone UTF-16 surrogate"},
                      MalformedCase{"cyclic", kInvalidArgs}, MalformedCase{"bigint", kInvalidArgs},
                      MalformedCase{"oversized", "the call is too large: "}),
    [](const auto& info) { return info.param.name; });

TEST(FixtureRun, ScreenshotIsWrittenAndClosingExitsZero) {
  // screenshot() returns an empty path on failure, and exists() of an empty path is false, so a
  // failed capture fails here.
  EXPECT_TRUE(std::filesystem::exists(shared_run().picture)) << shared_run().picture;
  ASSERT_TRUE(shared_run().exit_status);
  EXPECT_EQ(*shared_run().exit_status, 0);
}

TEST(LocalStorage, WrittenInOneRunIsReadInTheNext) {
  TestHome home("local-storage");
  // Each FixtureRun starts and closes its own shell in the same home. The first run, on a fresh
  // home, finds nothing stored; the second must read the "1" the first left behind.
  FixtureRun first(home, false);
  ASSERT_TRUE(first.bridge) << first.standard_error;
  EXPECT_TRUE(first.bridge->body.at("storedBefore").is_null());
  ASSERT_EQ(first.exit_status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(home.data_home() / BRIMHALE_IDENTIFIER));

  FixtureRun second(home, false);
  ASSERT_TRUE(second.bridge) << second.standard_error;
  EXPECT_EQ(second.bridge->body.at("storedBefore"), "1");

  // The stored sign-in state is the user's alone: no folder or file below
  // the storage folder is open to group or others.
  namespace fs = std::filesystem;
  const fs::path storage = home.data_home() / BRIMHALE_IDENTIFIER;
  std::vector<std::string> open_to_others;
  // Records a path if any group or others bit is set. symlink_status reads the path itself, not
  // the target of a link.
  auto check = [&](const fs::path& path) {
    if ((fs::symlink_status(path).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
      open_to_others.push_back(path.string());
  };
  check(storage);
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(storage)) {
    // Links are skipped, since on Linux a link always shows every permission bit whatever its
    // target allows.
    if (entry.is_symlink()) continue;
    check(entry.path());
    files += entry.is_regular_file() ? 1 : 0;
  }
  // Requires at least one regular file, so an empty storage folder cannot pass the permission
  // check by default.
  EXPECT_GT(files, 0u);
  // The message after << is only evaluated when the expectation fails, so front() is read only
  // when the list has entries.
  EXPECT_TRUE(open_to_others.empty()) << open_to_others.front();
}

TEST(LocalStorage, AnotherIdentifierKeepsItsOwn) {
  TestHome home("two-identifiers");
  // Three runs share one home. The other identifier must start with nothing stored and get its own
  // folder, and our shell must still read "1" after that run.
  FixtureRun ours(home, false);
  ASSERT_TRUE(ours.bridge) << ours.standard_error;
  FixtureRun other(home, false, BRIMHALE_SHELL_OTHER);
  ASSERT_TRUE(other.bridge) << other.standard_error;
  EXPECT_TRUE(other.bridge->body.at("storedBefore").is_null());
  EXPECT_TRUE(std::filesystem::is_directory(home.data_home() / BRIMHALE_OTHER_IDENTIFIER));
  FixtureRun ours_again(home, false);
  ASSERT_TRUE(ours_again.bridge) << ours_again.standard_error;
  EXPECT_EQ(ours_again.bridge->body.at("storedBefore"), "1");
}

// The web processes the shell started (children of its own).
std::vector<pid_t> web_processes_of(pid_t shell) {
  std::vector<pid_t> found;
  // A process that ends mid-scan leaves a status file that cannot be read, so parent stays -1 and
  // the entry is skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    std::string line, command;
    pid_t parent = -1;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) command = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("PPid:")) parent = std::stoi(line.substr(5));
    }
    // Only direct children of the shell count. The name is matched on 15 characters because Linux
    // cuts a process name to that length.
    if (parent == shell && command.starts_with("WebKitWebProces")) found.push_back(std::stoi(name));
  }
  return found;
}

TEST(WebProcess, ADeadWebProcessIsLoggedAndThePageLoadedAgain) {
  TestHome home("web-process");
  ReportServer server(BRIMHALE_TEST_REPORT_PORT);
  X11Probe x;
  ShellProcess shell(BRIMHALE_SHELL_FIXTURE, home, "fixture");
  // Waiting for "stayed" first means the page has loaded and gone through its navigations before
  // anything is killed.
  ASSERT_TRUE(server.wait_for("stayed", 60s)) << shell.standard_error();
  // Drops the "route" report from the first load, so the wait below only returns for a load that
  // happens after the kill.
  server.forget("route");
  const auto victims = web_processes_of(shell.pid());
  ASSERT_FALSE(victims.empty());
  for (pid_t pid : victims) kill(pid, SIGKILL);
  const auto again = server.wait_for("route", 30s);
  ASSERT_TRUE(again) << "the page did not load again; stderr:\n" << shell.standard_error();
  EXPECT_EQ(again->body.at("path"), "/bookings");
  const auto lines = lines_of(shell.standard_error());
  // The reason between the parentheses can vary, so only the line's fixed start and end are
  // matched.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("webview: the web process ended (") && line.ends_with("); reloading the page");
  })) << shell.standard_error();
  for (auto window : x.windows_titled("Brimhale OS")) x.request_close(window);
  // wait_for_exit returns an optional, so a shell that has not exited after 15 seconds compares
  // unequal to 0 and fails here too.
  EXPECT_EQ(shell.wait_for_exit(15s), 0);
}

}  // namespace
}  // namespace brimhale::testing
