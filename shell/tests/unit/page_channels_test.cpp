// Channel messages reach the page through a queue per webview that one
// posted task hands on: their order must hold, none may be lost, and none
// may run after a task that its sender posted later.
#include <gtest/gtest.h>

#include <thread>

#include "app/page_channels.hpp"
#include "bridge/page_script.hpp"
#include "fake_platform.hpp"

namespace {

using namespace brimhale;
using FakePlatform = brimhale::testing::FakePlatform;
using nlohmann::json;

// The indexes of the channel messages the page got, in order; an end as -1 - index.
std::vector<long> page_indexes(const FakePlatform& platform) {
  const std::string prefix = bridge::channel_message_script(7, json(nullptr));
  const std::string head = prefix.substr(0, prefix.find("null"));
  std::vector<long> indexes;
  for (const auto& [label, script] : platform.scripts) {
    if (!script.starts_with(head)) continue;
    const auto message = json::parse(script.substr(head.size(), script.size() - head.size() - 2));
    const long index = message["index"].get<long>();
    indexes.push_back(message.contains("end") ? -1 - index : index);
  }
  return indexes;
}

std::vector<long> expected_indexes(long count) {
  std::vector<long> indexes;
  for (long i = 0; i < count; ++i) indexes.push_back(i);
  indexes.push_back(-1 - count);
  return indexes;
}

TEST(PageChannelsTest, ABurstWhileTheMainLoopIsBusyGoesInOneTaskInOrder) {
  FakePlatform platform;
  app::PageChannels channels(platform);
  {
    bridge::EventChannel channel(7, channels.sink("main"), channels.store("main"));
    for (int i = 0; i < 500; ++i) channel.send({{"event", "Progress"}, {"data", {{"chunkLength", i}}}});
  }
  bool answered = false;
  platform.post_to_main([&] { answered = platform.scripts.size() == 501; });  // the command's answer, after its end
  EXPECT_EQ(platform.drain(), 2u);
  EXPECT_EQ(page_indexes(platform), expected_indexes(500));
  EXPECT_TRUE(answered);
}

TEST(PageChannelsTest, MessagesFromAWorkerWhileTheMainLoopRunsKeepTheirOrder) {
  for (int round = 0; round < 5; ++round) {
    FakePlatform platform;
    app::PageChannels channels(platform);
    constexpr long kCount = 3000;
    std::thread worker([&] {
      bridge::EventChannel channel(7, channels.sink("main"), channels.store("main"));
      for (long i = 0; i < kCount; ++i) channel.send({{"event", "Progress"}, {"data", {{"chunkLength", i}}}});
    });
    ASSERT_TRUE(platform.run_main_until([&] { return page_indexes(platform).size() == kCount + 1; }));
    worker.join();
    platform.drain();
    EXPECT_EQ(page_indexes(platform), expected_indexes(kCount));
  }
}

}  // namespace
