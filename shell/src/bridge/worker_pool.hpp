#pragma once
// A few threads that run the page's commands off the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace brimhale::bridge {

class WorkerPool {
 public:
  WorkerPool(std::size_t threads, std::string label);
  ~WorkerPool();  // finishes queued tasks' current ones and joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  void work(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queue_;
  std::string label_;
  std::vector<std::jthread> threads_;
};

}  // namespace brimhale::bridge
