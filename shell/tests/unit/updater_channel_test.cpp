/*
 * Checks the page event channel. parse_channel_argument accepts only a string of the exact form
 * "__CHANNEL__:<digits>". EventChannel numbers its sends from zero and closes with one end
 * message, whether end() is called or the channel is destroyed. Payloads reach the sink inline,
 * or, past the inline limit, as an index and a store id whose text can be taken once.
 * RecordingSink records every delivery under a mutex, so the concurrent test can read one ordered
 * list.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge/event_channel.hpp"

namespace {

using namespace brimhale::bridge;
using nlohmann::json;

// Each delivery becomes one JSON record keyed by callback id, with "inline" or "held" showing
// which path was taken, so a test can compare a whole sequence with one EXPECT_EQ.
struct RecordingSink final : ChannelSink {
  // Guards delivered, because senders on several threads may deliver at once.
  std::mutex mutex;
  std::vector<json> delivered;
  void deliver(std::uint32_t callback_id, const json& message) override {
    std::lock_guard lock(mutex);
    delivered.push_back({{"to", callback_id}, {"inline", message}});
  }
  void deliver_held(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) override {
    std::lock_guard lock(mutex);
    delivered.push_back({{"to", callback_id}, {"held", {{"index", index}, {"id", data_id}}}});
  }
};

// Id 0 is valid. A missing number, a sign, a space, trailing text, another letter case, a value
// past 32 bits and any non-string JSON all give an empty result.
TEST(ChannelArgument, OnlyTheChannelFormNamesACallback) {
  EXPECT_EQ(parse_channel_argument("__CHANNEL__:42"), 42u);
  EXPECT_EQ(parse_channel_argument("__CHANNEL__:0"), 0u);
  for (const json& bad :
       {json("__CHANNEL__:"), json("__CHANNEL__:-1"), json("__CHANNEL__:12x"), json("__CHANNEL__: 1"),
        json("__channel__:1"), json("__CHANNEL__:99999999999"), json(42), json::object(), json(nullptr)}) {
    EXPECT_FALSE(parse_channel_argument(bad)) << bad.dump();
  }
}

// The end marker takes the next index, 2, after the two messages.
TEST(EventChannelSending, IndexesInSendingOrderThenTheEnd) {
  RecordingSink sink;
  ChannelDataStore store;
  {
    EventChannel channel(7, sink, store);
    channel.send({{"event", "Started"}});
    channel.send({{"event", "Finished"}});
  }  // dropping the channel ends it
  EXPECT_EQ(sink.delivered,
            (std::vector<json>{{{"to", 7}, {"inline", {{"index", 0}, {"message", {{"event", "Started"}}}}}},
                               {{"to", 7}, {"inline", {{"index", 1}, {"message", {{"event", "Finished"}}}}}},
                               {{"to", 7}, {"inline", {{"index", 2}, {"end", true}}}}}));
}

// A second end() sends nothing more, and a send after the end is dropped, so only index 0 with the
// end flag is delivered.
TEST(EventChannelSending, NothingAfterTheEnd) {
  RecordingSink sink;
  ChannelDataStore store;
  EventChannel channel(1, sink, store);
  channel.end();
  channel.send("late");
  channel.end();
  EXPECT_EQ(sink.delivered, (std::vector<json>{{{"to", 1}, {"inline", {{"index", 0}, {"end", true}}}}}));
}

TEST(EventChannelSending, LargePayloadsAreHeldForTheirFetch) {
  RecordingSink sink;
  ChannelDataStore store;
  EventChannel channel(3, sink, store);
  const json largest_inline = std::string(kLargestInlinePayload - 2, 'a');  // its quotes make 8191 bytes
  // One more character dumps to 8192 bytes, one past the largest inline size, so this payload goes
  // through deliver_held.
  const json too_large = std::string(kLargestInlinePayload - 1, 'b');
  ASSERT_EQ(largest_inline.dump().size(), 8191u);
  channel.send(largest_inline);
  channel.send(too_large);
  ASSERT_EQ(sink.delivered.size(), 2u);
  EXPECT_EQ(sink.delivered[0]["inline"]["message"], largest_inline);
  const auto& held = sink.delivered[1]["held"];
  EXPECT_EQ(held["index"], 1);
  const auto id = held["id"].get<std::uint32_t>();
  // The store holds the dumped text, not the JSON value.
  EXPECT_EQ(store.take(id), too_large.dump());
  EXPECT_FALSE(store.take(id));  // fetched once
}

TEST(EventChannelSending, ConcurrentSendersGetDistinctIndexesDeliveredInOrder) {
  RecordingSink sink;
  ChannelDataStore store;
  {
    EventChannel channel(9, sink, store);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([&] {
        for (int i = 0; i < 250; ++i) channel.send(i);
      });
    }
    for (auto& s : senders) s.join();
  }
  // Four threads of 250 sends give 1000 messages plus the end message. Each index must equal its
  // delivery position, so numbering and delivering cannot interleave across threads.
  ASSERT_EQ(sink.delivered.size(), 1001u);
  for (std::size_t i = 0; i < sink.delivered.size(); ++i) EXPECT_EQ(sink.delivered[i]["inline"]["index"], i);
  EXPECT_TRUE(sink.delivered.back()["inline"]["end"]);
}

}  // namespace
