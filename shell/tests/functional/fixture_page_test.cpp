// A shell build that embeds our fixture page in place of the console: the
// page drives the bridge and reports what it saw to a loopback server.
#include <gtest/gtest.h>

#include "display_session.hpp"
#include "report_server.hpp"
#include "shell_process.hpp"
#include "x11_probe.hpp"

namespace brimhale::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// One run of the fixture shell until the page has reported everything,
// then its window is closed.
struct FixtureRun {
  std::optional<Report> bridge;
  std::optional<Report> painted;
  std::optional<Report> route;
  std::optional<Report> remote;
  std::optional<int> exitStatus;
  std::string standardError;
  std::filesystem::path picture;

  FixtureRun(const TestHome& home, bool takePicture, const std::string& executable = BRIMHALE_SHELL_FIXTURE) {
    ReportServer server(BRIMHALE_TEST_REPORT_PORT);
    if (takePicture) server.beforeAnswering("painted", [this] { picture = screenshot("fixture-page.png"); });
    X11Probe x;
    ShellProcess shell(executable, home, "fixture");
    bridge = server.waitFor("bridge", 60s);
    painted = server.waitFor("painted", 20s);
    route = server.waitFor("route", 20s);
    remote = server.waitFor("remote", 20s);
    for (auto window : x.windowsTitled("Brimhale OS")) x.requestClose(window);
    exitStatus = shell.waitForExit(15s);
    standardError = shell.standardError();
  }
};

const FixtureRun& sharedRun() {
  static TestHome home("fixture-page");
  static FixtureRun run(home, true);
  return run;
}

const json& callsReport() {
  const auto& run = sharedRun();
  if (!run.bridge) throw std::runtime_error("the fixture page sent no bridge report; stderr:\n" + run.standardError);
  return run.bridge->body;
}

json outcomeOf(const std::string& cmd, const json& args) {
  for (const auto& call : callsReport().at("calls"))
    if (call.at("cmd") == cmd && call.at("args") == args) return call.at("outcome");
  throw std::runtime_error("the page made no call of " + cmd + " with " + args.dump());
}

struct CallCase {
  std::string cmd;
  json args;
  json outcome;
};

class FixtureCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(FixtureCalls, SettleWithTheExactAnswer) {
  EXPECT_EQ(outcomeOf(GetParam().cmd, GetParam().args), GetParam().outcome);
}

json resolved(json value) {
  return {{"state", "resolved"}, {"value", std::move(value)}};
}
json rejected(std::string text) {
  return {{"state", "rejected"}, {"error", std::move(text)}};
}
json none() {
  return json::object();
}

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
        CallCase{"plugin:updater|check", none(), rejected("Command check not found")},
        CallCase{"plugin:updater|download_and_install", none(), rejected("Command download_and_install not found")},
        CallCase{"plugin:log|log", none(), rejected("Command plugin:log|log not allowed by ACL")},
        CallCase{"plugin:process|restart", none(), rejected("Command plugin:process|restart not allowed by ACL")},
        CallCase{"plugin:tray|new", none(), rejected("Command new not found")},
        CallCase{"plugin:resources|close", json::object({{"rid", 7}}), rejected("resource id 7 is invalid")},
        CallCase{"plugin:__channel__|fetch", none(), resolved(json::array())},
        CallCase{"foo", none(), rejected("Command foo not found")}));

TEST(FixtureRun, StartPageOpensAtTheRootWithTheBridgeInstalledFirst) {
  EXPECT_EQ(callsReport().at("startPath"), "/");
  EXPECT_EQ(callsReport().at("bridgeAtStart"), "object");
  EXPECT_EQ(callsReport().at("pattern"), "brownfield");
}

TEST(FixtureRun, InnerSizeIsTheMaximizedClientArea) {
  auto outcome = outcomeOf("plugin:window|inner_size", none());
  ASSERT_EQ(outcome.at("state"), "resolved") << outcome.dump();
  EXPECT_EQ(outcome.at("value").at("width"), 1920);
  EXPECT_GT(outcome.at("value").at("height").get<int>(), 900);
}

TEST(FixtureRun, CallsWithoutTheRunsKeyGetNoAnswerAndOneLineEach) {
  // The channel itself settles with undefined when the shell answers nothing.
  EXPECT_EQ(callsReport().at("keyless"), resolved("undefined"));
  EXPECT_EQ(callsReport().at("wrongKey"), resolved("undefined"));
  auto lines = linesOf(sharedRun().standardError);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"bridge: dropped a call of \"plugin:app|name\" without bridge key",
                                      "bridge: dropped a call of \"plugin:app|version\" with a wrong bridge key"}));
}

TEST(FixtureRun, CrossOriginReportsComeFromOurOrigin) {
  ASSERT_TRUE(sharedRun().bridge);
  EXPECT_EQ(sharedRun().bridge->origin, "brimhale://localhost");
  EXPECT_TRUE(sharedRun().bridge->preflighted);
}

TEST(FixtureRun, AssetsAreServedWithTheirTypesAndNoPolicy) {
  const auto& report = callsReport();
  EXPECT_EQ(report.at("bookingsType"), "text/html");
  EXPECT_EQ(report.at("bookingsIsStartPage"), true);
  EXPECT_EQ(report.at("missingScriptType"), "text/javascript");
  EXPECT_TRUE(report.at("indexCsp").is_null());
  ASSERT_TRUE(sharedRun().painted);
  EXPECT_EQ(sharedRun().painted->body.at("styledColor"), "rgb(12, 34, 56)");
}

TEST(FixtureRun, LoadingARouteShowsTheStartPage) {
  ASSERT_TRUE(sharedRun().route) << "no report from /bookings";
  const auto& body = sharedRun().route->body;
  EXPECT_EQ(body.at("path"), "/bookings");
  EXPECT_EQ(body.at("styledColor"), "rgb(12, 34, 56)");
  EXPECT_EQ(body.at("bridgeAtStart"), "object");
}

TEST(FixtureRun, PageFromElsewhereGetsNoBridge) {
  ASSERT_TRUE(sharedRun().remote) << "no report from the remote page";
  EXPECT_EQ(sharedRun().remote->body.at("bridge"), "undefined");
}

TEST(FixtureRun, ScreenshotIsWrittenAndClosingExitsZero) {
  EXPECT_TRUE(std::filesystem::exists(sharedRun().picture)) << sharedRun().picture;
  ASSERT_TRUE(sharedRun().exitStatus);
  EXPECT_EQ(*sharedRun().exitStatus, 0);
}

TEST(LocalStorage, WrittenInOneRunIsReadInTheNext) {
  TestHome home("local-storage");
  FixtureRun first(home, false);
  ASSERT_TRUE(first.bridge) << first.standardError;
  EXPECT_TRUE(first.bridge->body.at("storedBefore").is_null());
  ASSERT_EQ(first.exitStatus, 0);
  EXPECT_TRUE(std::filesystem::is_directory(home.dataHome() / BRIMHALE_IDENTIFIER));

  FixtureRun second(home, false);
  ASSERT_TRUE(second.bridge) << second.standardError;
  EXPECT_EQ(second.bridge->body.at("storedBefore"), "1");
}

TEST(LocalStorage, AnotherIdentifierKeepsItsOwn) {
  TestHome home("two-identifiers");
  FixtureRun ours(home, false);
  ASSERT_TRUE(ours.bridge) << ours.standardError;
  FixtureRun other(home, false, BRIMHALE_SHELL_OTHER);
  ASSERT_TRUE(other.bridge) << other.standardError;
  EXPECT_TRUE(other.bridge->body.at("storedBefore").is_null());
  EXPECT_TRUE(std::filesystem::is_directory(home.dataHome() / BRIMHALE_OTHER_IDENTIFIER));
  FixtureRun oursAgain(home, false);
  ASSERT_TRUE(oursAgain.bridge) << oursAgain.standardError;
  EXPECT_EQ(oursAgain.bridge->body.at("storedBefore"), "1");
}

}  // namespace
}  // namespace brimhale::testing
