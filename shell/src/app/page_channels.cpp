#include "app/page_channels.hpp"

#include "bridge/page_script.hpp"

namespace brimhale::app {
namespace {

class PageSink final : public bridge::ChannelSink {
 public:
  PageSink(platform::Platform& platform, std::string label) : platform_(platform), label_(std::move(label)) {}

  void deliver(std::uint32_t callback_id, const nlohmann::json& message) override {
    post(bridge::channel_message_script(callback_id, message));
  }
  void deliver_held(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) override {
    post(bridge::channel_held_script(callback_id, index, data_id));
  }

 private:
  // Tasks posted from one thread run in posting order, so messages reach
  // the page in the order they were sent.
  void post(std::string script) {
    platform_.post_to_main([&platform = platform_, label = label_, script = std::move(script)] {
      platform.evaluate_script(label, script);
    });
  }

  platform::Platform& platform_;
  std::string label_;
};

}  // namespace

struct PageChannels::Webview {
  PageSink sink;
  bridge::ChannelDataStore store;
};

PageChannels::PageChannels(platform::Platform& platform) : platform_(platform) {}
PageChannels::~PageChannels() = default;

PageChannels::Webview& PageChannels::webview(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(label);
  if (found == webviews_.end())
    found =
        webviews_.emplace(std::string(label), std::make_unique<Webview>(PageSink(platform_, std::string(label)))).first;
  return *found->second;
}

bridge::ChannelSink& PageChannels::sink(std::string_view label) {
  return webview(label).sink;
}

bridge::ChannelDataStore& PageChannels::store(std::string_view label) {
  return webview(label).store;
}

}  // namespace brimhale::app
