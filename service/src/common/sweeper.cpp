/*
 * Repeats a sweep on its own thread. thread_ is declared last, so it starts only after the other
 * members exist.
 */
#include "common/sweeper.hpp"

#include <iostream>

namespace brimhale::common {

Sweeper::Sweeper(std::string name, std::chrono::seconds every, std::function<void()> sweep)
    : name_(std::move(name)), every_(every), sweep_(std::move(sweep)), thread_([this] { run(); }) {}

Sweeper::~Sweeper() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the waiting predicate cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool Sweeper::wait_for_rounds(int rounds, std::chrono::milliseconds at_most) {
  std::unique_lock lock(mutex_);
  return swept_.wait_for(lock, at_most, [&] { return rounds_ >= rounds; });
}

void Sweeper::run() {
  std::unique_lock lock(mutex_);
  do {
    // Unlocked while sweeping, so wait_for_rounds and the destructor are not held up.
    lock.unlock();
    try {
      sweep_();
    } catch (const std::exception& e) {
      std::cerr << name_ << " failed: " << e.what() << "\n";
    }
    lock.lock();
    ++rounds_;
    swept_.notify_all();
  } while (!wake_.wait_for(lock, every_, [this] { return stopping_; }));
}

}  // namespace brimhale::common
