/*
 * Carries channel messages to a page callback. EventChannel numbers each payload and sends it
 * through the sink, parking a large payload in ChannelDataStore until the page takes it by id.
 * parse_channel_argument reads the callback id out of a call argument.
 */
#include "bridge/event_channel.hpp"

#include <charconv>

namespace brimhale::bridge {

std::optional<std::uint32_t> parse_channel_argument(const nlohmann::json& value) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const char* first = text.data() + kPrefix.size();
  const char* last = text.data() + text.size();
  std::uint32_t id = 0;
  // "__CHANNEL__:42" gives 42. An empty id, a sign, trailing text as in "12x", or a value over
  // 4294967295 gives nothing. Leading zeros are accepted.
  if (first == last || *first < '0' || *first > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(first, last, id);
  if (error != std::errc{} || end != last) return std::nullopt;
  return id;
}

std::uint32_t ChannelDataStore::hold(std::string payload) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_++;
  held_.emplace(id, std::move(payload));
  return id;
}

std::optional<std::string> ChannelDataStore::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = held_.find(id);
  if (it == held_.end()) return std::nullopt;
  // The entry is erased as it is taken, so a second take of the same id gives nothing.
  std::string payload = std::move(it->second);
  held_.erase(it);
  return payload;
}

EventChannel::EventChannel(std::uint32_t callback_id, ChannelSink& sink, ChannelDataStore& store)
    : callback_id_(callback_id), sink_(sink), store_(store) {}

EventChannel::~EventChannel() {
  end();
}

void EventChannel::send(const nlohmann::json& payload) {
  // The lock is held across the delivery, so payloads reach the sink in index order; a held
  // payload still takes its index.
  std::lock_guard lock(mutex_);
  if (ended_) return;
  const std::uint64_t index = next_index_++;
  std::string text = payload.dump();
  // The size is measured on the dumped text, but an inline message carries the JSON value itself.
  if (text.size() <= kLargestInlinePayload) {
    sink_.deliver(callback_id_, {{"index", index}, {"message", payload}});
  } else {
    sink_.deliver_held(callback_id_, index, store_.hold(std::move(text)));
  }
}

void EventChannel::end() {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  ended_ = true;
  // The end message carries the next unused index: after messages 0 to 2 it carries 3.
  sink_.deliver(callback_id_, {{"index", next_index_}, {"end", true}});
}

}  // namespace brimhale::bridge
