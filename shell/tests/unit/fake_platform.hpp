/*
 * Stands in for the windowing layer in tests. FakeWindow answers every query with a fixed value,
 * and FakePlatform records what the shell asks of it (opened labels, evaluated scripts, started
 * programs, exit codes) in public vectors the test reads back. Posted tasks only wait in a queue
 * until the test calls drain or run_main_until. on_main_thread reports as main the thread that
 * built the platform. Window lookup finds only the label "main".
 */
#pragma once
// A platform without a display for the gate and command tests: one window
// with fixed answers, and main-thread tasks queued until the test drains them.
#include <chrono>
#include <condition_variable>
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
  [[nodiscard]] bool is_maximized() const override { return true; }
  [[nodiscard]] bool is_minimized() const override { return false; }
  [[nodiscard]] bool is_fullscreen() const override { return false; }
  [[nodiscard]] bool is_focused() const override { return true; }
  [[nodiscard]] bool is_decorated() const override { return true; }
  [[nodiscard]] bool is_resizable() const override { return false; }
  [[nodiscard]] bool is_visible() const override { return true; }
  [[nodiscard]] bool is_enabled() const override { return true; }
  [[nodiscard]] bool is_maximizable() const override { return true; }
  [[nodiscard]] bool is_minimizable() const override { return false; }
  [[nodiscard]] bool is_closable() const override { return true; }
  [[nodiscard]] bool is_always_on_top() const override { return false; }
  [[nodiscard]] double scale_factor() const override { return 2.0; }
  [[nodiscard]] platform::Size inner_size() const override { return {2880, 1800}; }
  [[nodiscard]] platform::Size outer_size() const override { return {2880, 1860}; }
  [[nodiscard]] platform::Position inner_position() const override { return {10, 40}; }
  [[nodiscard]] platform::Position outer_position() const override { return {10, 10}; }
  [[nodiscard]] std::optional<platform::Theme> theme() const override { return platform::Theme::Dark; }

 private:
  std::string label_;
};

class FakePlatform final : public platform::Platform {
 public:
  // Records the constructing thread as the main thread; opens_windows decides whether open_window
  // succeeds.
  explicit FakePlatform(bool opens_windows = false) : main_(std::this_thread::get_id()), opens_(opens_windows) {
    windows_.emplace("main", FakeWindow("main"));
  }

  void register_scheme(const std::string&, platform::SchemeHandler) override {}
  Result<platform::Window*> open_window(const platform::WindowOptions& options, const platform::WebViewOptions&,
                                        platform::MessageHandler) override {
    // With opens_ false every open attempt fails. When true, the label is recorded, and the
    // returned pointer is null for any label but "main" because no window is added.
    if (!opens_) return Failure{"the fake platform opens no windows"};
    opened.push_back(options.label);
    return window(options.label);
  }
  std::vector<std::string> opened;
  [[nodiscard]] platform::Window* window(std::string_view label) const override {
    auto found = windows_.find(std::string(label));
    // windows_ is read through a const method, so the const is cast away to hand out the mutable
    // Window the interface expects. The pointer stays valid while the platform lives, since
    // std::map nodes do not move.
    return found == windows_.end() ? nullptr : const_cast<FakeWindow*>(&found->second);
  }
  // The label list is fixed and does not consult windows_.
  [[nodiscard]] std::vector<std::string> window_labels() const override { return {"main"}; }
  int run(std::function<void()> on_ready) override {
    // on_ready runs at once on the calling thread and the loop returns 0 with nothing left
    // running; queued tasks are not run here.
    on_ready();
    return 0;
  }
  void exit(int) override {}
  void post_to_main(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      // The lock is released before notifying, so a waiting run_main_until can take the mutex at
      // once.
      tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
  }
  [[nodiscard]] std::string channel_script(std::string_view channel_name) const override {
    return "fakeChannel(" + std::string(channel_name) + ")";
  }
  [[nodiscard]] bool on_main_thread() const override { return std::this_thread::get_id() == main_; }

  // What the shell asked of the page and of the system, in order.
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
    std::string windows_command_line;
  };
  // Records the script with its window label, in call order, instead of running it.
  void evaluate_script(std::string_view window_label, const std::string& script) override {
    std::lock_guard lock(mutex_);
    scripts.emplace_back(std::string(window_label), script);
  }
  Status start_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& windows_command_line) override {
    std::lock_guard lock(mutex_);
    started.push_back({program, arguments, windows_command_line});
    return success();
  }
  // Both answers come from public fields that a test may overwrite before the shell asks.
  [[nodiscard]] std::optional<std::filesystem::path> executable_folder() const override { return folder; }
  [[nodiscard]] std::vector<std::string> own_arguments() const override { return arguments; }
  std::optional<std::filesystem::path> folder = "/opt/brimhale-os";
  std::vector<std::string> arguments{"--started-by", "the test"};

  // Records the code instead of ending the process, so a test can check it after the call returns.
  void exit_process(int code) override {
    std::lock_guard lock(mutex_);
    exit_codes.push_back(code);
  }
  std::vector<std::pair<std::string, std::string>> scripts;
  std::vector<Started> started;
  std::vector<int> exit_codes;

  // Runs what was posted so far; returns how many tasks ran.
  // Runs posted tasks as they arrive until `done` holds; false when nothing
  // more was posted within `limit`, which only ends a test whose answer
  // never comes.
  template <class F>
  bool run_main_until(F done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    // The deadline is fixed once, so the limit covers the whole wait rather than each round.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::deque<std::function<void()>> tasks;
      {
        std::unique_lock lock(mutex_);
        // Waits only while the queue is empty. Returns false once the deadline passes with nothing
        // posted, even if done would turn true later.
        if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
        tasks.swap(tasks_);
      }
      // Tasks run after the lock is released because a task may post again, and post_to_main takes
      // the same non-recursive mutex; whatever they post runs in the next round.
      for (auto& task : tasks) task();
    }
    return true;
  }

  // Runs only the tasks queued at the moment of the swap. Tasks those tasks post stay queued for
  // the next call and are not in the count.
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
  std::condition_variable posted_;
  // Guarded by mutex_ and signalled through posted_; both runners swap it out whole.
  std::deque<std::function<void()>> tasks_;
};

}  // namespace brimhale::testing
