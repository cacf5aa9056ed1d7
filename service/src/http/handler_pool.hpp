#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brimhale::http {

// The threads handlers run on, away from the network threads. An idle worker
// sleeps on a condition variable of its own and the last one to go idle is
// the first woken: no condition variable shared by every worker for each
// hand-over to contend on, and the work goes to the thread whose cache is
// warm. Tasks wait in order when every worker is busy.
class HandlerPool {
 public:
  // `niceness` above 0 lowers the threads' CPU priority (Linux nice values),
  // so that a busy pool yields the cores to the others.
  explicit HandlerPool(unsigned threads, int niceness = 0);
  // Runs what is still queued, then joins.
  ~HandlerPool();
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;

  void post(std::function<void()> task);

 private:
  struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
    // Handed over with the wake; empty means stop.
    std::function<void()> task;
  };
  static void wake(Worker& w, std::function<void()> task);
  void work(Worker& self);

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::vector<Worker*> idle_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace brimhale::http
