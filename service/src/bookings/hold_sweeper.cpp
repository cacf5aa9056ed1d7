#include "bookings/hold_sweeper.hpp"

#include <iostream>

#include "bookings/domain.hpp"

namespace brimhale::bookings {

HoldSweeper::HoldSweeper(storage::Storage& storage, const common::Clock& clock, std::chrono::seconds every)
    : storage_(storage), clock_(clock), every_(every), thread_([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, every_, [this] { return stopping_; })) {
          try {
            storage_.change([this](storage::Session& s) { expire_holds(s, clock_.now()); });
          } catch (const std::exception& e) {
            std::cerr << "payment hold sweep failed: " << e.what() << "\n";
          }
        }
      }) {}

HoldSweeper::~HoldSweeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace brimhale::bookings
