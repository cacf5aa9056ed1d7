/*
 * Runs posted tasks on a fixed set of threads. post hands a task straight to the most recently
 * idle worker under that worker's own mutex, or queues it when no worker is idle. Workers drain
 * the shared queue before parking, and a wake with no task tells a parked worker to exit.
 */
#include "http/handler_pool.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace brimhale::http {

HandlerPool::HandlerPool(unsigned threads, int niceness) {
  for (unsigned i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
  for (auto& w : workers_) {
    threads_.emplace_back([this, w = w.get(), niceness] {
      // On Linux a thread's nice value is its own.
      if (niceness > 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness);
      work(*w);
    });
  }
}

HandlerPool::~HandlerPool() {
  std::vector<Worker*> sleeping;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taking idle_ under the lock means post can no longer pick these workers; busy workers see
    // stopping_ once the queue is empty.
    sleeping.swap(idle_);
  }
  for (auto* w : sleeping) wake(*w, nullptr);
  for (auto& t : threads_) t.join();
}

void HandlerPool::post(std::function<void()> task) {
  Worker* woken = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (idle_.empty()) {
      queue_.push_back(std::move(task));
      return;
    }
    woken = idle_.back();
    idle_.pop_back();
  }
  wake(*woken, std::move(task));
}

void HandlerPool::wake(Worker& w, std::function<void()> task) {
  {
    std::lock_guard lock(w.mutex);
    w.task = std::move(task);
    w.woken = true;
  }
  w.wake.notify_one();
}

void HandlerPool::work(Worker& self) {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        task = std::move(queue_.front());
        queue_.pop_front();
      } else if (stopping_) {
        return;
      } else {
        // The worker registers as idle before it waits; woken is set under the worker's mutex, so
        // a wake that arrives first is not lost.
        idle_.push_back(&self);
      }
    }
    if (!task) {
      std::unique_lock lock(self.mutex);
      self.wake.wait(lock, [&] { return self.woken; });
      self.woken = false;
      if (!self.task) return;
      task = std::move(self.task);
      self.task = nullptr;
    }
    task();
  }
}

}  // namespace brimhale::http
