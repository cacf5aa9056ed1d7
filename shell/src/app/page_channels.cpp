#include "app/page_channels.hpp"

#include <vector>

#include "bridge/page_script.hpp"

namespace brimhale::app {
namespace {

class PageSink final : public bridge::ChannelSink {
 public:
  PageSink(platform::Platform& platform, std::string label)
      : platform_(platform), label_(std::move(label)), queue_(std::make_shared<Queue>()) {}

  void deliver(std::uint32_t callback_id, const nlohmann::json& message) override {
    post(bridge::channel_message_script(callback_id, message));
  }
  void deliver_held(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) override {
    post(bridge::channel_held_script(callback_id, index, data_id));
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::vector<std::string> scripts;
    bool posted = false;  // a task that hands on the queue is waiting to run
  };

  // Messages wait in one queue per webview, and one posted task hands on
  // all that are waiting when it runs: a download's burst of events wakes
  // the main loop a few times instead of once per piece. The queue keeps
  // their order, and no message runs later than its own post would have.
  void post(std::string script) {
    {
      std::lock_guard lock(queue_->mutex);
      queue_->scripts.push_back(std::move(script));
      if (queue_->posted) return;
      queue_->posted = true;
    }
    platform_.post_to_main([&platform = platform_, label = label_, queue = queue_] {
      std::vector<std::string> scripts;
      {
        std::lock_guard lock(queue->mutex);
        scripts.swap(queue->scripts);
        queue->posted = false;
      }
      for (const auto& script : scripts) platform.evaluate_script(label, script);
    });
  }

  platform::Platform& platform_;
  std::string label_;
  std::shared_ptr<Queue> queue_;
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
