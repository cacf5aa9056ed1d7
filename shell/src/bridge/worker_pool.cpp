/*
 * Runs submitted tasks in submission order on a fixed set of jthreads that share one queue. With
 * zero threads, tasks are queued but never run.
 */
#include "bridge/worker_pool.hpp"

#include "platform/failure.hpp"

namespace brimhale::bridge {

WorkerPool::WorkerPool(std::size_t threads, std::string label) : label_(std::move(label)) {
  threads_.reserve(threads);
  // threads_ is declared last, so the mutex, queue and label exist before any worker starts.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this](const std::stop_token& stop) { work(stop); });
}

WorkerPool::~WorkerPool() {
  for (auto& thread : threads_) thread.request_stop();
  wake_.notify_all();
  threads_.clear();  // joins
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  // The notification comes after the lock is released, so the woken worker does not block on it at
  // once.
  wake_.notify_one();
}

void WorkerPool::work(const std::stop_token& stop) {
  platform::set_thread_label(label_);
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // After stop is requested, this wait returns whether the queue is non-empty, so workers
      // drain queued tasks before the destructor's join returns.
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task that throws is a fault of ours; tasks catch their commands' own errors.
    platform::guarded(task);
  }
}

}  // namespace brimhale::bridge
