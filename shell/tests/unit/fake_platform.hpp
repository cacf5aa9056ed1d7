#pragma once
// A platform without a display for the gate and command tests: one window
// with fixed answers, and main-thread tasks queued until the test drains them.
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace brimhale::testing {

class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  [[nodiscard]] std::string label() const override { return label_; }
  [[nodiscard]] std::string title() const override { return "Title of " + label_; }
  [[nodiscard]] bool isMaximized() const override { return true; }
  [[nodiscard]] bool isMinimized() const override { return false; }
  [[nodiscard]] bool isFullscreen() const override { return false; }
  [[nodiscard]] bool isFocused() const override { return true; }
  [[nodiscard]] bool isDecorated() const override { return true; }
  [[nodiscard]] bool isResizable() const override { return false; }
  [[nodiscard]] bool isVisible() const override { return true; }
  [[nodiscard]] bool isEnabled() const override { return true; }
  [[nodiscard]] bool isMaximizable() const override { return true; }
  [[nodiscard]] bool isMinimizable() const override { return false; }
  [[nodiscard]] bool isClosable() const override { return true; }
  [[nodiscard]] bool isAlwaysOnTop() const override { return false; }
  [[nodiscard]] double scaleFactor() const override { return 2.0; }
  [[nodiscard]] platform::Size innerSize() const override { return {2880, 1800}; }
  [[nodiscard]] platform::Size outerSize() const override { return {2880, 1860}; }
  [[nodiscard]] platform::Position innerPosition() const override { return {10, 40}; }
  [[nodiscard]] platform::Position outerPosition() const override { return {10, 10}; }
  [[nodiscard]] std::optional<platform::Theme> theme() const override { return platform::Theme::Dark; }

 private:
  std::string label_;
};

class FakePlatform final : public platform::Platform {
 public:
  explicit FakePlatform(bool opensWindows = false) : main_(std::this_thread::get_id()), opens_(opensWindows) {
    windows_.emplace("main", FakeWindow("main"));
  }

  void registerScheme(const std::string&, platform::SchemeHandler) override {}
  Result<platform::Window*> openWindow(const platform::WindowOptions& options, const platform::WebViewOptions&,
                                       platform::MessageHandler) override {
    if (!opens_) return Failure{"the fake platform opens no windows"};
    opened.push_back(options.label);
    return window(options.label);
  }
  std::vector<std::string> opened;
  [[nodiscard]] platform::Window* window(std::string_view label) const override {
    auto found = windows_.find(std::string(label));
    return found == windows_.end() ? nullptr : const_cast<FakeWindow*>(&found->second);
  }
  [[nodiscard]] std::vector<std::string> windowLabels() const override { return {"main"}; }
  int run(std::function<void()> onReady) override {
    onReady();
    return 0;
  }
  void exit(int) override {}
  void postToMain(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  [[nodiscard]] std::string channelScript(std::string_view channelName) const override {
    return "fakeChannel(" + std::string(channelName) + ")";
  }
  [[nodiscard]] bool onMainThread() const override { return std::this_thread::get_id() == main_; }

  // Runs what was posted so far; returns how many tasks ran.
  std::size_t drain() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }

 private:
  std::thread::id main_;
  bool opens_;
  std::map<std::string, FakeWindow> windows_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace brimhale::testing
