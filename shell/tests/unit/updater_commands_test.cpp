// The update commands as the page reaches them: arguments, the webview's
// resource table, the events on the page's channel, and the hand-over to
// the platform layer, on a display-less platform and a scripted server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "app/page_channels.hpp"
#include "app/plugin_store.hpp"
#include "app/resource_table.hpp"
#include "app/updater_plugin.hpp"
#include "bridge/page_script.hpp"
#include "context/generated_context.hpp"
#include "fake_platform.hpp"
#include "updater/check.hpp"
#include "updater_fakes.hpp"
#include "updater_test_support.hpp"

namespace brimhale {
namespace {

using bridge::Answer;
using nlohmann::json;
using updater::test::FakeAnswer;
using updater::test::FakeTransport;

constexpr std::string_view kEndpoint = "https://updates.test/latest.json";
constexpr std::string_view kPackageUrl = "https://updates.test/brimhale-0.2.0-setup.exe";

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// The fixture builds the updater plugin over a fake platform, a real resource table and page
// channels. Its transport forwards to server_, unless a stall is armed.
class UpdaterCommands : public ::testing::Test {
 protected:
  UpdaterCommands() : context_(build_generated_context(embedded_asset_table())) {
    // Set before the plugin is initialized, so installers are written under the scratch folder the
    // test inspects. The destructor unsets it.
    setenv("TMPDIR", temp_.path().c_str(), 1);
    // Configures one endpoint and the signer's key, so offered packages verify unless a test signs
    // other bytes.
    context_.app_config.plugin_settings["updater"] = {{"endpoints", {kEndpoint}}, {"pubkey", signer_.configured_key()}};
    // The factory ignores the settings and gives the plugin a ForwardingTransport bound to this
    // fixture.
    plugin_ = app::updater_plugin([this](const UpdaterPluginSettings&) {
      return std::unique_ptr<updater::HttpTransport>(std::make_unique<ForwardingTransport>(*this));
    });
    auto started = plugin_->initialize(environment());
    EXPECT_TRUE(started.ok()) << started.error();
  }
  ~UpdaterCommands() override { unsetenv("TMPDIR"); }

  app::PluginEnvironment environment() { return {context_, platform_, resources_, channels_}; }

  // Builds the call as the page would send it. The webview label fills both label fields, and
  // page_gone stands for the page going away. A missing answer fails the test and comes back as a
  // failure Answer.
  Answer call(std::string_view command, json args, std::string webview = "main", std::stop_token page_gone = {}) {
    bridge::Call call{bridge::parse_command_name("plugin:updater|" + std::string(command)),
                      std::move(args),
                      json::object(),
                      ExecutionContext::local(),
                      webview,
                      webview,
                      std::move(page_gone)};
    auto env = environment();
    auto answer = plugin_->handle(command, call, env);
    EXPECT_TRUE(answer.has_value()) << command;
    return answer ? *answer : Answer::failure("no answer");
  }

  // The server offers `package`, signed by our key unless told otherwise.
  void offer(const std::vector<std::uint8_t>& package, std::string signature = {},
             std::vector<std::string> pieces = {}) {
    // An empty signature means sign the served bytes. Passing one lets a test sign bytes other
    // than those it serves.
    if (signature.empty()) signature = signer_.release_signature(package);
    server_.answers[std::string(kEndpoint)] =
        FakeAnswer{200,
                   {json{{"version", "v0.2.0"},
                         {"notes", "Fixes"},
                         {"pub_date", "2024-05-01T10:00:00Z"},
                         {"platforms", {{"windows-x86_64", {{"url", kPackageUrl}, {"signature", signature}}}}}}
                        .dump()}};
    // By default the package goes out in one piece. Its answer always announces the full package
    // length.
    if (pieces.empty()) pieces = {std::string(package.begin(), package.end())};
    server_.answers[std::string(kPackageUrl)] = FakeAnswer{200, pieces, package.size()};
  }

  // The channel messages the page was given, in order, for callback 7.
  std::vector<json> page_messages() {
    // Drained first, so scripts queued on the platform are all in platform_.scripts.
    platform_.drain();
    std::vector<json> messages;
    const std::string prefix = bridge::channel_message_script(7, json(nullptr));
    // The text before "null" in a null message script for callback 7 is the prefix every channel
    // message for that callback shares.
    const std::string head = prefix.substr(0, prefix.find("null"));
    for (const auto& [label, script] : platform_.scripts) {
      EXPECT_EQ(label, "main");
      if (!script.starts_with(head)) continue;
      // The JSON is what lies between the prefix and the script's last two characters.
      messages.push_back(json::parse(script.substr(head.size(), script.size() - head.size() - 2)));
    }
    return messages;
  }

  // To the scripted server; the next request after stall_next_ is set
  // waits until the test lets it go, as one to a stalled server would.
  struct ForwardingTransport final : updater::HttpTransport {
    explicit ForwardingTransport(UpdaterCommands& test) : test(test) {}
    Result<updater::HttpHead> get(const updater::HttpRequest& request,
                                  const std::function<bool(const updater::HttpHead&)>& on_head,
                                  const std::function<bool(std::span<const std::uint8_t>)>& on_piece) override {
      // exchange clears the flag, so only the one request after arming it stalls.
      if (test.stall_next_.exchange(false)) {
        test.stalled_.set_value();
        // As a client would, it still asks the request whether to go on.
        while (test.released_.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
          if (auto ended = request.watch ? request.watch() : std::nullopt) return Failure{*ended};
        }
      }
      return test.server_.get(request, on_head, on_piece);
    }
    UpdaterCommands& test;
  };
  std::atomic<bool> stall_next_{false};
  // stalled_ tells the test a request is now stalled. release_ lets it go, read through a shared
  // future that can be polled repeatedly.
  std::promise<void> stalled_;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();

  updater::test::ScratchFolder temp_;
  updater::test::Signer signer_;
  GeneratedContext context_;
  testing::FakePlatform platform_;
  app::ResourceTable resources_;
  // Declared after platform_, which it is built on, because members are constructed in declaration
  // order.
  app::PageChannels channels_{platform_};
  FakeTransport server_;
  std::unique_ptr<app::Plugin> plugin_;
};

TEST_F(UpdaterCommands, NoContentMeansNoUpdate) {
  server_.answers[std::string(kEndpoint)] = FakeAnswer{204};
  Answer answer = call("check", json::object());
  ASSERT_TRUE(answer.ok) << answer.error;
  // A 204 answers the check with null.
  EXPECT_TRUE(answer.value.is_null());
}

// The rid is registered for the main webview. The same rid used from "settings" is reported
// invalid, while main can still close it.
TEST_F(UpdaterCommands, CheckAnswersTheMetadataAndHoldsTheUpdateForThatWebview) {
  offer(bytes_of("MZ installer"));
  Answer answer = call("check", json::object());
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value.at("currentVersion"), "0.1.1");
  EXPECT_EQ(answer.value.at("version"), "0.2.0");
  EXPECT_EQ(answer.value.at("date"), "2024-05-01T10:00:00Z");
  EXPECT_EQ(answer.value.at("body"), "Fixes");
  EXPECT_EQ(answer.value.at("rawJson").at("version"), "v0.2.0");
  const auto rid = answer.value.at("rid").get<std::uint32_t>();

  Answer elsewhere = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}, "settings");
  ASSERT_FALSE(elsewhere.ok);
  EXPECT_EQ(elsewhere.error, "The resource id " + std::to_string(rid) + " is invalid.");
  EXPECT_TRUE(resources_.close("main", rid));
}

// The pieces of 11, 11 and 13 bytes each give one Progress event with that length. Started carries
// the announced length, then Finished and the end marker follow. The installer is written under
// the scratch folder, named from the app name and version, then started, and the app exits with 0.
TEST_F(UpdaterCommands, DownloadAndInstallSendsTheEventsThenStartsTheInstallerAndExits) {
  const auto package = bytes_of("MZ stand-in installer, three pieces");
  offer(package, {}, {"MZ stand-in", " installer,", " three pieces"});
  const auto rid = call("check", json::object()).value.at("rid").get<std::uint32_t>();

  Answer answer = call("download_and_install", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_TRUE(answer.ok) << answer.error;

  EXPECT_EQ(page_messages(),
            (std::vector<json>{
                {{"index", 0}, {"message", {{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}}},
                {{"index", 1}, {"message", {{"event", "Progress"}, {"data", {{"chunkLength", 11}}}}}},
                {{"index", 2}, {"message", {{"event", "Progress"}, {"data", {{"chunkLength", 11}}}}}},
                {{"index", 3}, {"message", {{"event", "Progress"}, {"data", {{"chunkLength", 13}}}}}},
                {{"index", 4}, {"message", {{"event", "Finished"}}}},
                {{"index", 5}, {"end", true}}}));

  ASSERT_EQ(platform_.started.size(), 1u);
  const auto& started = platform_.started[0];
  const std::filesystem::path program = started.program;
  EXPECT_EQ(program.filename(), "Brimhale OS-0.2.0-installer.exe");
  // The installer sits in a folder one level below the scratch folder.
  EXPECT_EQ(program.parent_path().parent_path(), temp_.path());
  EXPECT_EQ(updater::test::read_bytes(program), package);
  // The application's own arguments follow, as the platform tells them.
  EXPECT_EQ(started.arguments, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS", "--started-by", "the test"}));
  // The argument containing a space is quoted in the Windows command line.
  EXPECT_EQ(started.windows_command_line, "/P /R /UPDATE /ARGS --started-by \"the test\"");
  EXPECT_EQ(platform_.exit_codes, std::vector<int>{0});
}

TEST_F(UpdaterCommands, ACheckFailsWhenThePlatformCannotTellTheExecutablesFolder) {
  platform_.folder.reset();
  // Initialized again after the platform stops reporting a folder, so the check fails with
  // kNoExtractPath.
  ASSERT_TRUE(plugin_->initialize(environment()).ok());
  offer(bytes_of("MZ installer"));
  Answer answer = call("check", json::object());
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, updater::kNoExtractPath);
}

// download alone neither starts nor writes anything and answers a new rid for the bytes. install
// needs both rids in their own roles. With them swapped, the error names the id given as
// updateRid.
TEST_F(UpdaterCommands, DownloadHoldsTheBytesThenInstallUsesBothIds) {
  offer(bytes_of("MZ held apart"));
  const auto update_rid = call("check", json::object()).value.at("rid").get<std::uint32_t>();
  Answer downloaded = call("download", {{"rid", update_rid}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_TRUE(downloaded.ok) << downloaded.error;
  EXPECT_TRUE(platform_.started.empty());
  EXPECT_TRUE(temp_.contents().empty());
  const auto bytes_rid = downloaded.value.get<std::uint32_t>();
  EXPECT_NE(bytes_rid, update_rid);

  Answer crossed = call("install", {{"updateRid", bytes_rid}, {"bytesRid", update_rid}});
  ASSERT_FALSE(crossed.ok);
  EXPECT_EQ(crossed.error, "The resource id " + std::to_string(bytes_rid) + " is invalid.");

  Answer installed = call("install", {{"updateRid", update_rid}, {"bytesRid", bytes_rid}});
  ASSERT_TRUE(installed.ok) << installed.error;
  ASSERT_EQ(platform_.started.size(), 1u);
  EXPECT_EQ(platform_.exit_codes, std::vector<int>{0});
}

TEST_F(UpdaterCommands, ATamperedPackageIsRefusedAndNothingIsSavedOrStarted) {
  const auto package = bytes_of("MZ the signed installer");
  auto tampered = package;
  // Flips the lowest bit of the last byte, so the served package no longer matches the signed one.
  tampered.back() ^= 1;
  offer(tampered, signer_.release_signature(package));
  const auto rid = call("check", json::object()).value.at("rid").get<std::uint32_t>();

  Answer answer = call("download_and_install", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "The signature verification failed");
  EXPECT_TRUE(platform_.started.empty());
  EXPECT_TRUE(platform_.exit_codes.empty());
  EXPECT_TRUE(temp_.contents().empty());
  // The channel still ends, after Started, Progress and Finished.
  auto messages = page_messages();
  // One piece gives Started, one Progress and Finished, then the end message at index 3.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages.back(), (json{{"index", 3}, {"end", true}}));
  // The update stays held: the page may close it.
  EXPECT_TRUE(resources_.close("main", rid));
}

TEST_F(UpdaterCommands, AFailedDownloadGivesTheStatusText) {
  offer(bytes_of("MZ gone"));
  server_.answers[std::string(kPackageUrl)] = FakeAnswer{404};
  const auto rid = call("check", json::object()).value.at("rid").get<std::uint32_t>();
  Answer answer = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_FALSE(answer.ok);
  // The status and its reason phrase are quoted in backticks.
  EXPECT_EQ(answer.error, "`Download request failed with status: 404 Not Found`");
}

TEST_F(UpdaterCommands, CallerOptionsReachTheRequest) {
  server_.answers[std::string(kEndpoint)] = FakeAnswer{204};
  // headers is an array of name and value pairs, and timeout is in milliseconds.
  Answer answer =
      call("check", {{"headers", json::array({json::array({"x-property", "larkspur"})})}, {"timeout", 2500}});
  ASSERT_TRUE(answer.ok) << answer.error;
  ASSERT_EQ(server_.requests.size(), 1u);
  const auto& request = server_.requests[0];
  EXPECT_EQ(request.timeout, std::chrono::milliseconds(2500));
  EXPECT_TRUE(updater::has_header(request.headers, "x-property"));

  // A header name with a space is rejected.
  Answer bad = call("check", {{"headers", json::array({json::array({"bad name", "x"})})}});
  ASSERT_FALSE(bad.ok);
}

// While one check is stalled, a second check and a download from the same page wait instead of
// going out. After release all three succeed, and the stalled request is the first the server
// recorded, ahead of the marked one.
TEST_F(UpdaterCommands, ATransferBeyondTheLimitWaitsForTheRunningOneAndIsThenAnswered) {
  offer(bytes_of("MZ installer"));
  const auto rid = call("check", json::object()).value.at("rid").get<std::uint32_t>();
  // Cleared so only the three requests of this test remain.
  server_.requests.clear();
  stall_next_ = true;
  Answer stalled;
  std::thread first([&] { stalled = call("check", json::object()); });
  stalled_.get_future().wait();

  // A check and a download from the same page, while the first is stalled.
  Answer second_check, download;
  const json marked = {{"headers", json::array({json::array({"x-order", "second"})})}};
  std::thread second([&] { second_check = call("check", marked); });
  std::thread third([&] { download = call("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}); });
  // Gives the other two calls time to queue behind the stalled one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  release_.set_value();
  first.join();
  second.join();
  third.join();
  EXPECT_TRUE(stalled.ok) << stalled.error;
  EXPECT_TRUE(second_check.ok) << second_check.error;
  EXPECT_TRUE(download.ok) << download.error;
  // Neither went out before the stalled one had ended.
  ASSERT_EQ(server_.requests.size(), 3u);
  EXPECT_FALSE(updater::has_header(server_.requests[0].headers, "x-order"));
}

// The stalled check's page token is stopped and the transport is never released, so the watch ends
// that check with a failure. The new call then goes through and gets no update.
TEST_F(UpdaterCommands, AStalledTransferOfAPageThatHasGoneEndsAndTheNewPagesCallIsAnswered) {
  server_.answers[std::string(kEndpoint)] = FakeAnswer{204};
  std::stop_source old_page;
  stall_next_ = true;
  Answer dropped;
  std::thread first([&] { dropped = call("check", json::object(), "main", old_page.get_token()); });
  stalled_.get_future().wait();
  Answer answered;
  std::thread second([&] { answered = call("check", json::object()); });
  old_page.request_stop();
  // Never released: only the page going away ends the stalled check.
  first.join();
  second.join();
  EXPECT_FALSE(dropped.ok);
  ASSERT_TRUE(answered.ok) << answered.error;
  EXPECT_TRUE(answered.value.is_null());
  // Released only after both threads have joined, so it cannot be what ended the first check.
  release_.set_value();
}

// A call waiting behind a stalled one fails when its own page goes away. The stalled one completes
// after release, and only one request ever reaches the server.
TEST_F(UpdaterCommands, AWaitingCallOfAPageThatHasGoneGivesUp) {
  server_.answers[std::string(kEndpoint)] = FakeAnswer{204};
  stall_next_ = true;
  Answer stalled;
  std::thread first([&] { stalled = call("check", json::object()); });
  stalled_.get_future().wait();
  std::stop_source old_page;
  Answer waiting;
  std::thread second([&] { waiting = call("check", json::object(), "main", old_page.get_token()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  old_page.request_stop();
  second.join();
  EXPECT_FALSE(waiting.ok);
  release_.set_value();
  first.join();
  EXPECT_TRUE(stalled.ok) << stalled.error;
  EXPECT_EQ(server_.requests.size(), 1u);
}

TEST(UpdaterTransfers, TheCommandPoolHasAWorkerBeyondWhatTheUpdaterMayHold) {
  for (std::size_t transfers : {1u, 3u}) {
    app::PluginStore store;
    store.add(app::updater_plugin(updater::test::no_network, transfers));
    // For one and for three transfers, the store asks for one worker more than the updater may
    // hold.
    EXPECT_EQ(store.workers_needed(), transfers + 1) << transfers;
  }
}

// Through a real channel for main, the small message goes inline. The large one, whose text alone
// is the inline limit before the JSON around it, is held as index 1 with store id 0, and the end
// takes index 2. The held text comes only from main's store, and only once.
TEST_F(UpdaterCommands, APayloadOverTheInlineLimitIsHeldForItsWebviewAndFetchedOnce) {
  bridge::EventChannel channel(7, channels_.sink("main"), channels_.store("main"));
  const json small{{"text", std::string(100, 'a')}};
  const json large{{"text", std::string(bridge::kLargestInlinePayload, 'b')}};
  channel.send(small);
  channel.send(large);
  channel.end();
  platform_.drain();
  ASSERT_EQ(platform_.scripts.size(), 3u);
  EXPECT_EQ(platform_.scripts[0].second, bridge::channel_message_script(7, {{"index", 0}, {"message", small}}));
  EXPECT_EQ(platform_.scripts[1].second, bridge::channel_held_script(7, 1, 0));
  EXPECT_EQ(platform_.scripts[2].second, bridge::channel_message_script(7, {{"index", 2}, {"end", true}}));
  EXPECT_FALSE(channels_.store("settings").take(0));
  EXPECT_EQ(json::parse(*channels_.store("main").take(0)), large);
  EXPECT_FALSE(channels_.store("main").take(0));
}

}  // namespace
}  // namespace brimhale
