#include "bookings/hold_sweeper.hpp"

#include <iostream>

#include "bookings/domain.hpp"

namespace brimhale::bookings {
namespace {

// Holds expired in one transaction: a few milliseconds of the writer.
constexpr int kBatch = 500;
// Between two batches, so the writes waiting for the writer go first.
constexpr auto kBreather = std::chrono::milliseconds(5);

}  // namespace

HoldSweeper::HoldSweeper(storage::Storage& storage, const common::Clock& clock, std::chrono::seconds every)
    : storage_(storage), clock_(clock), every_(every), thread_([this] {
        std::unique_lock lock(mutex_);
        // The first sweep at start, for the holds that lapsed while the service was down.
        do {
          lock.unlock();
          sweep();
          lock.lock();
        } while (!wake_.wait_for(lock, every_, [this] { return stopping_; }));
      }) {}

void HoldSweeper::sweep() {
  for (;;) {
    int expired = 0;
    try {
      expired = storage_.change([this](storage::Session& s) { return expire_holds(s, clock_.now(), kBatch); });
    } catch (const std::exception& e) {
      std::cerr << "payment hold sweep failed: " << e.what() << "\n";
      return;
    }
    std::unique_lock lock(mutex_);
    if (expired < kBatch || wake_.wait_for(lock, kBreather, [this] { return stopping_; })) return;
  }
}

HoldSweeper::~HoldSweeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace brimhale::bookings
