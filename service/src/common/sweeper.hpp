#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace brimhale::common {

// Runs `sweep` on a thread of its own: once at start (so what a restart left
// behind is handled at once), then every `every` until it is destroyed. A
// sweep that throws is logged under `name`; the next one runs as usual.
class Sweeper {
 public:
  Sweeper(std::string name, std::chrono::seconds every, std::function<void()> sweep);
  ~Sweeper();
  Sweeper(const Sweeper&) = delete;
  Sweeper& operator=(const Sweeper&) = delete;

  // Waits until `rounds` sweeps have ended since the start, at most `at_most`;
  // whether they have.
  bool wait_for_rounds(int rounds, std::chrono::milliseconds at_most);

 private:
  void run();

  std::string name_;
  std::chrono::seconds every_;
  std::function<void()> sweep_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable swept_;
  int rounds_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brimhale::common
