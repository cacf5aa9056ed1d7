// The application's start on a display-less platform: what ends start-up
// with the run error, what ends it from inside the loop, and the order of
// what happens when all goes well.
#include <gtest/gtest.h>

#include "app/application.hpp"
#include "app/updater_plugin.hpp"
#include "fake_platform.hpp"
#include "platform/failure.hpp"
#include "updater_fakes.hpp"

namespace brimhale::app {
namespace {

using PlatformResult = Result<std::unique_ptr<platform::Platform>>;

// Only the updater is passed in. The nine names listed before it in the later check are added by
// Application itself.
std::vector<std::unique_ptr<Plugin>> updater_only() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(updater_plugin(updater::test::no_network));
  return plugins;
}

// Each call builds a fresh context from the embedded table and a new bridge key. Updater settings,
// when given, replace the updater's entry in plugin_settings.
Application application_with(PlatformFactory factory, SetupHook setup = nullptr,
                             std::optional<nlohmann::json> updater_settings = std::nullopt) {
  GeneratedContext context = build_generated_context(embedded_asset_table());
  if (updater_settings) context.app_config.plugin_settings["updater"] = *updater_settings;
  return Application(std::move(context), bridge::BridgeKey::generate(), updater_only(), std::move(setup),
                     std::move(factory));
}

TEST(Application, PlatformThatCannotStartIsTheRunError) {
  // The factory's failure text becomes the run error unchanged.
  auto application = application_with([] { return PlatformResult(Failure{"no display"}); });
  auto ended = application.run();
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error(), "no display");
}

TEST(Application, UpdaterSettingsThatDoNotParseStopStartUp) {
  auto application = application_with([] { return PlatformResult(std::make_unique<testing::FakePlatform>()); }, nullptr,
                                      nlohmann::json{{"endpoints", 3}});
  auto ended = application.run();
  ASSERT_FALSE(ended.ok());
  // rfind at position 0 checks only that the error starts with this prefix; the parser's own
  // message may follow.
  EXPECT_EQ(ended.error().rfind("plug-in updater failed to start: its settings do not parse: ", 0), 0U)
      << ended.error();
}

TEST(Application, OpensTheWindowsThenRunsTheSetupHook) {
  testing::FakePlatform* seen = nullptr;
  std::vector<std::string> opened_before_setup;
  auto application = application_with(
      [&] {
        // The default-constructed fake opens no windows, as the death test below shows; this one
        // is built with true so that setup is reached. seen is taken before ownership moves into
        // the result.
        auto fake = std::make_unique<testing::FakePlatform>(true);
        seen = fake.get();
        return PlatformResult(std::move(fake));
      },
      [&](Application&) {
        // Copies the opened list at the moment the hook runs, which proves "main" was opened
        // before setup.
        opened_before_setup = seen->opened;
        return success();
      });
  auto ended = application.run();
  ASSERT_TRUE(ended.ok()) << ended.error();
  EXPECT_EQ(ended.value(), 0);
  EXPECT_EQ(opened_before_setup, std::vector<std::string>{"main"});
  // The built-in plug-ins come first, in this order, and the updater passed in comes last.
  EXPECT_EQ(application.plugins().names(),
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image", "menu",
                                      "__channel__", "updater"}));
}

TEST(ApplicationDeathTest, WindowThatCannotOpenEndsTheRunWith101) {
  // The threadsafe style runs the statement in a freshly started copy of the test binary rather
  // than forking this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The anchored pattern must match the child's whole stderr, so exactly one line may be written.
  EXPECT_EXIT(
      {
        platform::set_thread_label("main");
        auto application = application_with([] { return PlatformResult(std::make_unique<testing::FakePlatform>()); });
        (void)application.run();
      },
      ::testing::ExitedWithCode(101),
      "^thread 'main' failed at [^\n]*: Failed to setup app: the fake platform opens no windows\n$");
}

TEST(ApplicationDeathTest, FailingSetupHookEndsTheRunWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::set_thread_label("main");
        auto application =
            application_with([] { return PlatformResult(std::make_unique<testing::FakePlatform>(true)); },
                             [](Application&) { return Status(Failure{"setup refused"}); });
        (void)application.run();
      },
      ::testing::ExitedWithCode(101), "^thread 'main' failed at [^\n]*: Failed to setup app: setup refused\n$");
}

}  // namespace
}  // namespace brimhale::app
