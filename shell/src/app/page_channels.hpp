#pragma once
// The page's end of event channels, per webview: messages go to the page's
// callbacks through the platform's script evaluation on the main thread,
// and large payloads wait in the webview's own store until that webview
// fetches them.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/event_channel.hpp"
#include "platform/platform.hpp"

namespace brimhale::app {

class PageChannels {
 public:
  explicit PageChannels(platform::Platform& platform);
  ~PageChannels();

  // Both live as long as this object.
  bridge::ChannelSink& sink(std::string_view webview);
  bridge::ChannelDataStore& store(std::string_view webview);

 private:
  struct Webview;
  Webview& webview(std::string_view label);

  platform::Platform& platform_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Webview>, std::less<>> webviews_;
};

}  // namespace brimhale::app
