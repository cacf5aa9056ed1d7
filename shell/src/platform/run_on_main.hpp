/*
 * Runs a task on the main thread and hands back its value: directly when already there, otherwise
 * posted with a shared promise while the calling thread blocks on its future.
 */
#pragma once
// Included by platform.hpp: the body of run_on_main.
#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace brimhale::platform {

template <class F>
auto run_on_main(Platform& platform, F task) -> decltype(task()) {
  using T = decltype(task());
  if (platform.on_main_thread()) return task();
  auto done = std::make_shared<std::promise<T>>();
  auto answer = done->get_future();
  platform.post_to_main([done, task = std::move(task)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        task();
        done->set_value();
      } else {
        done->set_value(task());
      }
    } catch (...) {
      // An exception thrown by the task is rethrown to the waiting caller by answer.get().
      done->set_exception(std::current_exception());
    }
  });
  return answer.get();
}

}  // namespace brimhale::platform
