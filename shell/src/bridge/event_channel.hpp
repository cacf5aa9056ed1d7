#pragma once
// The shell's end of an event channel: messages to one page callback,
// numbered in sending order, closed by an end message. A payload too large
// to go to the page at once is held until the page fetches it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brimhale::bridge {

// Largest JSON payload written into the page's script at once.
inline constexpr std::size_t kLargestInlinePayload = 8191;

// The page callback's id of a "__CHANNEL__:<id>" argument.
std::optional<std::uint32_t> parse_channel_argument(const nlohmann::json& value);

// Payloads waiting for the page's channel-data command, each taken once.
class ChannelDataStore {
 public:
  std::uint32_t hold(std::string payload);
  std::optional<std::string> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::string> held_;
  std::uint32_t next_ = 0;
};

// Where messages go: the platform layer calls the page callback.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // {"index": n, "message": payload} or {"index": n, "end": true}.
  virtual void deliver(std::uint32_t callback_id, const nlohmann::json& message) = 0;
  // The page fetches `data_id` and hands it on as message `index`.
  virtual void deliver_held(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) = 0;
};

class EventChannel {
 public:
  EventChannel(std::uint32_t callback_id, ChannelSink& sink, ChannelDataStore& store);
  ~EventChannel();  // ends the channel if nobody did
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  // Safe from any thread; indexes follow the order of the calls. Sending
  // after the end does nothing.
  void send(const nlohmann::json& payload);
  void end();

  [[nodiscard]] std::uint32_t callback_id() const { return callback_id_; }

 private:
  std::uint32_t callback_id_;
  ChannelSink& sink_;
  ChannelDataStore& store_;
  std::mutex mutex_;
  std::uint64_t next_index_ = 0;
  bool ended_ = false;
};

}  // namespace brimhale::bridge
