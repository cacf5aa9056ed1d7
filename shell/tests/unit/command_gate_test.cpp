// The command gate with the real grant table of this build: which calls
// reach their group, and the exact refusal texts of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/core_groups.hpp"
#include "app/page_channels.hpp"
#include "app/plugin_store.hpp"
#include "app/resource_table.hpp"
#include "app/updater_plugin.hpp"
#include "bridge/bridge.hpp"
#include "bridge/dispatch.hpp"
#include "context/generated_context.hpp"
#include "fake_platform.hpp"
#include "updater_fakes.hpp"

namespace brimhale {
namespace {

using bridge::Answer;
using bridge::Call;

// Built once, on the first call, from the embedded asset table, then shared by every test. Its
// access_control is the grant table all the gate checks use, and its package_info supplies the
// expected version.
const GeneratedContext& fixture_context() {
  static const GeneratedContext context = build_generated_context(embedded_asset_table());
  return context;
}

// Builds a call with an empty object as its third field. The context defaults to a local page and
// the window label to "main". The same label fills both of the last two fields.
Call call_of(std::string_view name, nlohmann::json args = nlohmann::json::object(),
             ExecutionContext context = ExecutionContext::local(), std::string window = "main") {
  return Call{
      bridge::parse_command_name(name), std::move(args), nlohmann::json::object(), std::move(context), window, window};
}

// Answers only the names it was told to and records what reached it.
class RecordingRouter final : public bridge::CommandRouter {
 public:
  explicit RecordingRouter(std::set<std::string> answered) : answered_(std::move(answered)) {}
  // Records every name before deciding, so `seen` shows whether the gate let a call through. Names
  // outside answered_ yield nullopt; per the gate table, dispatch then reports "Command <command>
  // not found".
  std::optional<Answer> route(const Call& call) override {
    seen.push_back(call.name.full);
    if (!answered_.contains(call.name.full)) return std::nullopt;
    return Answer::success("answered " + call.name.full);
  }
  // Always No, so blocking never affects how these gate calls are handled.
  [[nodiscard]] bridge::MayBlock may_block(const Call&) const override { return bridge::MayBlock::No; }
  std::vector<std::string> seen;

 private:
  std::set<std::string> answered_;
};

// One gate row. `local` picks a local or remote page, `window` is the calling window's label and
// `router_answers` decides whether the router knows the command. `reaches_router` expects `seen`
// to hold one name or none.
struct GateCase {
  std::string label;
  std::string command;
  bool local;
  std::string window;
  bool router_answers;
  std::string expected_error;  // empty: the router's answer comes back
  bool reaches_router;
};

class CommandGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(CommandGate, AnswersOrRefusesWithTheExactText) {
  const auto& c = GetParam();
  RecordingRouter router(c.router_answers ? std::set<std::string>{c.command} : std::set<std::string>{});
  auto context = c.local ? ExecutionContext::local() : ExecutionContext::remote("http://example.com/");
  // The real grant table decides first. Only calls it admits go on to the recording router.
  Answer answer = bridge::dispatch(fixture_context().access_control, router,
                                   call_of(c.command, nlohmann::json::object(), context, c.window));
  if (c.expected_error.empty()) {
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, "answered " + c.command);
  } else {
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, c.expected_error);
  }
  // This separates refusals made before routing from "not found" answers that come back from the
  // router.
  EXPECT_EQ(router.seen.size(), c.reaches_router ? 1U : 0U);
}

// Granted calls the router leaves unanswered report "Command <command> not found" using only the
// command part, and they do reach it. ACL refusals quote the full name and never reach the router.
// "foo" is reported not found without reaching it. Remote pages and the "settings" window are
// refused, while __channel__|fetch passes from a remote page in another window.
INSTANTIATE_TEST_SUITE_P(
    GrantTable, CommandGate,
    ::testing::Values(
        GateCase{"AppName", "plugin:app|name", true, "main", true, "", true},
        GateCase{"WindowTitle", "plugin:window|title", true, "main", true, "", true},
        GateCase{"UpdaterCheckUnanswered", "plugin:updater|check", true, "main", false, "Command check not found",
                 true},
        GateCase{"UpdaterDownloadAndInstallUnanswered", "plugin:updater|download_and_install", true, "main", false,
                 "Command download_and_install not found", true},
        GateCase{"TrayGrantedWithoutGroup", "plugin:tray|new", true, "main", false, "Command new not found", true},
        GateCase{"SetTitleNotGranted", "plugin:window|set_title", true, "main", true,
                 "Command plugin:window|set_title not allowed by ACL", false},
        GateCase{"WindowCloseNotGranted", "plugin:window|close", true, "main", true,
                 "Command plugin:window|close not allowed by ACL", false},
        GateCase{"CreateWebviewWindowNotGranted", "plugin:webview|create_webview_window", true, "main", true,
                 "Command plugin:webview|create_webview_window not allowed by ACL", false},
        GateCase{"LogHasNoGrant", "plugin:log|log", true, "main", true, "Command plugin:log|log not allowed by ACL",
                 false},
        GateCase{"ProcessHasNoManifest", "plugin:process|restart", true, "main", true,
                 "Command plugin:process|restart not allowed by ACL", false},
        GateCase{"GroupWithoutCommand", "plugin:app", true, "main", true, "Command plugin:app not allowed by ACL",
                 false},
        GateCase{"NameWithoutGroup", "foo", true, "main", true, "Command foo not found", false},
        GateCase{"RemotePage", "plugin:app|name", false, "main", true, "Command plugin:app|name not allowed by ACL",
                 false},
        GateCase{"OtherWindow", "plugin:app|name", true, "settings", true, "Command plugin:app|name not allowed by ACL",
                 false},
        GateCase{"ChannelFetchFromAnywhere", "plugin:__channel__|fetch", false, "settings", true, "", true}),
    [](const auto& info) { return info.param.label; });

// The registered groups with this build's context, on a display-less platform.
class CoreCommands : public ::testing::Test {
 protected:
  // Adds the core groups in the order core_groups returns them, then the channel group, then the
  // updater plugin with no network. It then starts them all with the shared context, platform,
  // resource table and page channels. A failed start is reported but does not stop construction.
  CoreCommands() {
    for (auto& group : app::core_groups()) store.add(std::move(group));
    store.add(app::channel_group());
    store.add(app::updater_plugin(updater::test::no_network));
    auto started = store.initialize_all({fixture_context(), platform, resources, channels});
    EXPECT_TRUE(started.ok()) << started.error();
  }

  // Dispatches through the store as the router, with a local page in the "main" window.
  Answer call(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
    return bridge::dispatch(fixture_context().access_control, store, call_of(name, std::move(args)));
  }

  testing::FakePlatform platform;
  app::ResourceTable resources;
  // Declared after platform on purpose, because it is built from it. Members are constructed in
  // declaration order.
  app::PageChannels channels{platform};
  app::PluginStore store;
};

TEST_F(CoreCommands, GroupsAreRegisteredInOrderThenChannelThenPlugins) {
  // This order is the order of the store.add calls in the constructor.
  EXPECT_EQ(store.names(), (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image",
                                                     "menu", "__channel__", "updater"}));
}

struct BlockingCase {
  std::string command;
  bridge::MayBlock expected;
};

class CommandsThatMayBlock : public CoreCommands, public ::testing::WithParamInterface<BlockingCase> {};

// Only the plug-in that does not say (the updater, whose work is network
// work) goes to the worker pool; names without a command are refused inline.
TEST_P(CommandsThatMayBlock, AreOnlyThoseOfPluginsThatDoNotSay) {
  // Asks the store alone, without dispatching, whether the call would be sent to a worker.
  EXPECT_EQ(store.may_block(call_of(GetParam().command)), GetParam().expected);
}

// Only the updater's commands say Yes. Unknown commands in known groups, the ungranted tray group
// and the groupless "foo" all say No.
INSTANTIATE_TEST_SUITE_P(Cases, CommandsThatMayBlock,
                         ::testing::Values(BlockingCase{"plugin:app|name", bridge::MayBlock::No},
                                           BlockingCase{"plugin:app|toolkit_version", bridge::MayBlock::No},
                                           BlockingCase{"plugin:window|title", bridge::MayBlock::No},
                                           BlockingCase{"plugin:window|get_all_windows", bridge::MayBlock::No},
                                           BlockingCase{"plugin:resources|close", bridge::MayBlock::No},
                                           BlockingCase{"plugin:__channel__|fetch", bridge::MayBlock::No},
                                           BlockingCase{"plugin:app|no_such", bridge::MayBlock::No},
                                           BlockingCase{"plugin:tray|new", bridge::MayBlock::No},
                                           BlockingCase{"foo", bridge::MayBlock::No},
                                           BlockingCase{"plugin:updater|check", bridge::MayBlock::Yes},
                                           BlockingCase{"plugin:updater|download_and_install", bridge::MayBlock::Yes}));

struct AnsweredCase {
  std::string command;
  nlohmann::json args;
  nlohmann::json expected;
};

class AnsweredCommands : public CoreCommands, public ::testing::WithParamInterface<AnsweredCase> {};

// Values come from the fixture's package info or from the fake platform's main window.
TEST_P(AnsweredCommands, AnswerFromTheContextOrTheWindow) {
  const auto& c = GetParam();
  Answer answer = call(c.command, c.args);
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, c.expected);
}

// window|title with label "main" answers the same as with no label, so the label defaults to the
// calling window. fetch on channel 3 answers an empty array.
INSTANTIATE_TEST_SUITE_P(
    Values, AnsweredCommands,
    ::testing::Values(
        AnsweredCase{"plugin:app|name", {}, "Brimhale OS"}, AnsweredCase{"plugin:app|version", {}, "0.1.1"},
        AnsweredCase{"plugin:app|identifier", {}, BRIMHALE_IDENTIFIER},
        AnsweredCase{"plugin:app|toolkit_version", {}, "0.1.0"},
        AnsweredCase{"plugin:window|title", {}, "Title of main"},
        AnsweredCase{"plugin:window|title", nlohmann::json::object({{"label", "main"}}), "Title of main"},
        AnsweredCase{"plugin:window|is_maximized", {}, true}, AnsweredCase{"plugin:window|is_resizable", {}, false},
        AnsweredCase{"plugin:window|is_minimizable", {}, false}, AnsweredCase{"plugin:window|scale_factor", {}, 2.0},
        AnsweredCase{"plugin:window|inner_size", {}, {{"width", 2880}, {"height", 1800}}},
        AnsweredCase{"plugin:window|outer_position", {}, {{"x", 10}, {"y", 10}}},
        AnsweredCase{"plugin:window|theme", {}, "dark"},
        AnsweredCase{"plugin:window|get_all_windows", {}, nlohmann::json::array({"main"})},
        AnsweredCase{"plugin:__channel__|fetch", {{"id", 3}}, nlohmann::json::array()}));

struct RefusedCase {
  std::string command;
  nlohmann::json args;
  std::string error;
};

class FailingCommands : public CoreCommands, public ::testing::WithParamInterface<RefusedCase> {};

// The refusal text is compared whole, so any change to the wording breaks these rows.
TEST_P(FailingCommands, RejectWithTheirOwnText) {
  const auto& c = GetParam();
  Answer answer = call(c.command, c.args);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, c.error);
}

// Argument errors follow "invalid args `key` for command `cmd`: ..." for a missing key, a wrong
// type or a negative number. Commands unknown within a granted group are "not found". Once the
// arguments parse, an unknown resource id 9 gives the invalid-resource text.
INSTANTIATE_TEST_SUITE_P(
    Texts, FailingCommands,
    ::testing::Values(
        RefusedCase{"plugin:window|title", nlohmann::json::object({{"label", "other"}}), "window not found: other"},
        RefusedCase{"plugin:resources|close", nlohmann::json::object({{"rid", 7}}), "The resource id 7 is invalid."},
        RefusedCase{"plugin:resources|close",
                    {},
                    "invalid args `rid` for command `close`: command close missing required key rid"},
        RefusedCase{"plugin:resources|close", nlohmann::json::object({{"rid", "7"}}),
                    "invalid args `rid` for command `close`: invalid type: string \"7\", expected an unsigned number "
                    "up to 4294967295"},
        RefusedCase{"plugin:resources|close", nlohmann::json::object({{"rid", -1}}),
                    "invalid args `rid` for command `close`: invalid type: number -1, expected an unsigned number up "
                    "to 4294967295"},
        RefusedCase{"plugin:app|bundle_type", {}, "Command bundle_type not found"},
        RefusedCase{"plugin:window|current_monitor", {}, "Command current_monitor not found"},
        RefusedCase{"plugin:updater|check", nlohmann::json::object({{"allowDowngrades", "yes"}}),
                    "invalid args `allowDowngrades` for command `check`: invalid type: string \"yes\", expected a "
                    "boolean"},
        RefusedCase{"plugin:updater|check", nlohmann::json::object({{"headers", {{"accept"}}}}),
                    "invalid args `headers` for command `check`: invalid type: expected a sequence of [name, value] "
                    "pairs of strings"},
        RefusedCase{"plugin:updater|install",
                    {},
                    "invalid args `updateRid` for command `install`: command install missing required key updateRid"},
        RefusedCase{"plugin:updater|install", nlohmann::json::object({{"updateRid", 9}, {"bytesRid", 1}}),
                    "The resource id 9 is invalid."},
        RefusedCase{"plugin:updater|download", nlohmann::json::object({{"rid", 9}}),
                    "invalid args `onEvent` for command `download`: command download missing required key onEvent"},
        RefusedCase{"plugin:updater|download", nlohmann::json::object({{"rid", 9}, {"onEvent", "__CHANNEL__:3"}}),
                    "The resource id 9 is invalid."},
        RefusedCase{"plugin:__channel__|fetch",
                    {},
                    "invalid args `id` for command `fetch`: command fetch missing required key id"}));

TEST_F(CoreCommands, ClosingAResourceReleasesItOnce) {
  // add returns the new id, registered to the "main" webview. The first close succeeds, and the
  // second gets the same text as an unknown id, so close removes the entry.
  auto rid = resources.add("main", std::make_shared<app::Resource>());
  EXPECT_TRUE(call("plugin:resources|close", {{"rid", rid}}).ok);
  Answer again = call("plugin:resources|close", {{"rid", rid}});
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.error, "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST_F(CoreCommands, AResourceBelongsToTheWebviewItWasHandedTo) {
  // call() always speaks for "main", so a resource handed to "settings" is reported invalid there.
  // The later close under "settings" succeeding shows that the refused attempt left the resource
  // in place.
  auto rid = resources.add("settings", std::make_shared<app::Resource>());
  Answer elsewhere = call("plugin:resources|close", {{"rid", rid}});
  ASSERT_FALSE(elsewhere.ok);
  EXPECT_EQ(elsewhere.error, "The resource id " + std::to_string(rid) + " is invalid.");
  EXPECT_TRUE(resources.close("settings", rid));
}

// The whole bridge: a message from the page, the worker, the answer on the
// main thread.
class RecordingReply final : public platform::Reply {
 public:
  // Keeps a reference to the test's vector, which must outlive the reply handed over as a
  // unique_ptr.
  explicit RecordingReply(std::vector<std::string>& sent) : sent_(sent) {}
  void send(const std::string& json) override { sent_.push_back(json); }

 private:
  std::vector<std::string>& sent_;
};

class BridgeMessages : public CoreCommands {
 protected:
  // Declared before `bridge` because the bridge is built from it. The store and platform come from
  // the base class and so already exist.
  bridge::BridgeKey key = bridge::BridgeKey::generate();
  bridge::Bridge bridge{key, fixture_context().access_control, store, platform,
                        bridge::BridgeSettings{"brimhale://localhost", "main", 1}};
  std::vector<std::string> sent;

  // Each post gets a fresh reply writing into `sent`. The page address defaults to a local page.
  void post(const nlohmann::json& message, std::string uri = "brimhale://localhost/index.html") {
    bridge.on_message({message.dump(), std::move(uri)}, std::make_unique<RecordingReply>(sent));
  }

  // Runs the main thread's tasks until `count` answers are in.
  void await_answers(std::size_t count) {
    // run_main_until reports false if the condition never holds, and the ASSERT turns that into a
    // failure.
    ASSERT_TRUE(platform.run_main_until([&] { return sent.size() >= count; })) << "no answer came";
  }
};

TEST_F(BridgeMessages, KeyedCallIsAnsweredOnTheMainThread) {
  post({{"cmd", "plugin:app|name"}, {"args", nlohmann::json::object()}, {"key", key.hex()}});
  await_answers(1);
  ASSERT_EQ(sent.size(), 1U);
  // An answered call travels as a JSON object with "ok" true and the command's "value".
  EXPECT_EQ(nlohmann::json::parse(sent[0]), (nlohmann::json{{"ok", true}, {"value", "Brimhale OS"}}));
}

TEST_F(BridgeMessages, RefusalTravelsAsRejection) {
  post({{"cmd", "plugin:window|set_title"}, {"args", {{"title", "x"}}}, {"key", key.hex()}});
  await_answers(1);
  ASSERT_EQ(sent.size(), 1U);
  // An ACL refusal travels as "ok" false with the gate's exact text under "error".
  EXPECT_EQ(nlohmann::json::parse(sent[0]),
            (nlohmann::json{{"ok", false}, {"error", "Command plugin:window|set_title not allowed by ACL"}}));
}

// What the bridge wrote on standard error while `step` ran.
template <class F>
std::string standard_error_of(F step) {
  ::testing::internal::CaptureStderr();
  // Only what the bridge writes while step runs is captured.
  step();
  return ::testing::internal::GetCapturedStderr();
}

TEST_F(BridgeMessages, PageFromElsewhereIsDroppedEvenWithTheKey) {
  // The channel's data and the update commands too: they carry and start downloads.
  std::string expected;
  // Each of the three calls from a foreign page is dropped with one line, despite carrying the
  // right key.
  const std::string written = standard_error_of([&] {
    for (const char* cmd : {"plugin:app|name", "plugin:__channel__|fetch", "plugin:updater|download_and_install"}) {
      post({{"cmd", cmd}, {"args", {{"id", 1}, {"rid", 1}}}, {"key", key.hex()}}, "http://localhost:4000/index.html");
      expected += std::string("bridge: dropped a call of \"") + cmd + "\" from a page that is not ours\n";
    }
  });
  // A later local call is answered, and drain runs any remaining tasks. A late answer to a dropped
  // call would therefore push `sent` past one.
  post({{"cmd", "plugin:app|version"}, {"key", key.hex()}});
  await_answers(1);
  platform.drain();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(nlohmann::json::parse(sent[0])["value"], fixture_context().package_info.version.text());
  EXPECT_EQ(written, expected);
}

TEST_F(BridgeMessages, AnOversizedCallIsRefusedUnreadAndAnOversizedKeylessOneDropped) {
  // Padding alone as long as kLargestCall makes the whole message larger than that limit.
  const std::string padding(bridge::kLargestCall, 'x');
  post({{"cmd", "plugin:app|name"}, {"args", {{"padding", padding}}}, {"key", key.hex()}});
  // Checked straight after post, with no main-thread run, so the keyed oversized call is answered
  // inline. rfind at 0 tests that the error begins with the prefix.
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(nlohmann::json::parse(sent[0])["error"].get<std::string>().rfind("the call is too large: ", 0), 0U)
      << sent[0];

  nlohmann::json keyless{{"cmd", "plugin:app|name"}, {"args", {{"padding", padding}}}};
  // Without a key, the oversized message gets no answer, only one line giving its serialized
  // length in bytes.
  const std::string written = standard_error_of([&] { post(keyless); });
  EXPECT_EQ(written, "bridge: dropped a message of " + std::to_string(keyless.dump().size()) + " bytes\n");
  EXPECT_EQ(sent.size(), 1U);
}

TEST_F(BridgeMessages, LinesAboutDroppedCallsAreLimited) {
  const std::string written = standard_error_of([&] {
    // kDroppedLinesPerWindow + 5 keyless calls produce exactly kDroppedLinesPerWindow lines. The
    // five beyond the limit are silent.
    for (std::size_t i = 0; i < bridge::kDroppedLinesPerWindow + 5; ++i) post({{"cmd", "plugin:app|name"}});
  });
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), static_cast<long>(bridge::kDroppedLinesPerWindow));
}

// Answers every call, saying of each that it may block or not, and records
// the thread it ran on.
class ThreadRecordingRouter final : public bridge::CommandRouter {
 public:
  explicit ThreadRecordingRouter(bridge::MayBlock blocks) : blocks_(blocks) {}
  std::optional<Answer> route(const Call& call) override {
    // Written on whichever thread runs route, and read only after run_main_until has brought the
    // answer in.
    ran_on = std::this_thread::get_id();
    return Answer::success("answered " + call.name.full);
  }
  [[nodiscard]] bridge::MayBlock may_block(const Call&) const override { return blocks_; }
  std::thread::id ran_on;

 private:
  bridge::MayBlock blocks_;
};

class BridgeThreads : public ::testing::TestWithParam<bridge::MayBlock> {};

TEST_P(BridgeThreads, CommandThatCannotBlockRunsInlineOneThatMayOnAWorker) {
  testing::FakePlatform platform;
  ThreadRecordingRouter router(GetParam());
  auto key = bridge::BridgeKey::generate();
  bridge::Bridge bridge{key, fixture_context().access_control, router, platform,
                        bridge::BridgeSettings{"brimhale://localhost", "main", 1}};
  std::vector<std::string> sent;
  bridge.on_message(
      {nlohmann::json{{"cmd", "plugin:app|name"}, {"key", key.hex()}}.dump(), "brimhale://localhost/index.html"},
      std::make_unique<RecordingReply>(sent));
  // With No, the answer is in `sent` before on_message returns and route ran on the test thread.
  // With Yes, nothing arrives until the main thread runs the task the worker posted, and route ran
  // on another thread.
  const bool inline_answer = GetParam() == bridge::MayBlock::No;
  // Answered before the handler returned, or only once the main thread runs
  // what the worker posted.
  EXPECT_EQ(sent.size(), inline_answer ? 1U : 0U);
  ASSERT_TRUE(platform.run_main_until([&] { return !sent.empty(); }));
  EXPECT_EQ(nlohmann::json::parse(sent[0]), (nlohmann::json{{"ok", true}, {"value", "answered plugin:app|name"}}));
  EXPECT_EQ(router.ran_on == std::this_thread::get_id(), inline_answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, BridgeThreads, ::testing::Values(bridge::MayBlock::No, bridge::MayBlock::Yes),
                         [](const auto& info) {
                           // Names each instance after its blocking value.
                           return info.param == bridge::MayBlock::No ? "CannotBlock" : "MayBlock";
                         });

struct DroppedCase {
  std::string label;
  nlohmann::json message;
  std::string line;
};

class DroppedMessages : public BridgeMessages, public ::testing::WithParamInterface<DroppedCase> {};

// The bridge has one worker, so an answer to the dropped message would come
// before the answer to the keyed call that follows it.
TEST_P(DroppedMessages, GetNoAnswerAndOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  // Only this post's output is captured. The keyed call that follows must not add lines.
  post(GetParam().message);
  const std::string written = ::testing::internal::GetCapturedStderr();
  post({{"cmd", "plugin:app|version"}, {"key", key.hex()}});
  await_answers(1);
  // Runs any tasks still queued, so an answer to the dropped message would show up in `sent`.
  platform.drain();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(nlohmann::json::parse(sent[0]),
            (nlohmann::json{{"ok", true}, {"value", fixture_context().package_info.version.text()}}));
  EXPECT_EQ(written, GetParam().line + "\n");
}

// A key that is not text counts as no key. Line breaks in the name are written as "?" in the log
// line. A message without "cmd", or with non-object "args", is not a command call.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedMessages,
    ::testing::Values(DroppedCase{"NoKey", nlohmann::json::object({{"cmd", "plugin:app|name"}}),
                                  "bridge: dropped a call of \"plugin:app|name\" without bridge key"},
                      DroppedCase{"WrongKey",
                                  {{"cmd", "plugin:app|name"}, {"key", std::string(32, '0')}},
                                  "bridge: dropped a call of \"plugin:app|name\" with a wrong bridge key"},
                      DroppedCase{"KeyNotText",
                                  {{"cmd", "foo"}, {"key", 12}},
                                  "bridge: dropped a call of \"foo\" without bridge key"},
                      DroppedCase{"LineBreakInName", nlohmann::json::object({{"cmd", "a\nb\rc"}}),
                                  "bridge: dropped a call of \"a?b?c\" without bridge key"},
                      DroppedCase{"NotACall", nlohmann::json::object({{"command", "plugin:app|name"}}),
                                  "bridge: dropped a message that is not a command call"},
                      DroppedCase{"ArgsNotObject",
                                  {{"cmd", "foo"}, {"args", 3}},
                                  "bridge: dropped a message that is not a command call"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace brimhale
