#include "updater/package_receiver.hpp"

#include <algorithm>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace brimhale::updater {
namespace {

// The hash thread wakes for no less than this (unless the body has ended),
// so that it does not sleep and wake once per piece.
constexpr std::size_t kSmallestStep = 256 * 1024;
// ...and hashes no more than this between looks at whether it must stop.
constexpr std::size_t kLargestStep = 1024 * 1024;

// The touch thread maps this much at a time, and keeps no more than
// kTouchWindow mapped beyond what has arrived: a declared length that is a
// lie does not make us hold memory the body never fills.
constexpr std::uintptr_t kTouchStep = 2 * 1024 * 1024;
constexpr std::uintptr_t kTouchWindow = 16 * kTouchStep;

std::uintptr_t page_size() {
#ifdef __linux__
  return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
#else
  return 4096;
#endif
}

std::uintptr_t page_up(std::uintptr_t at) {
  return (at + page_size() - 1) & ~(page_size() - 1);
}
std::uintptr_t page_down(std::uintptr_t at) {
  return at & ~(page_size() - 1);
}

// A large buffer is asked for in huge pages where the system allows it:
// first touching it page by page costs more than receiving into it.
void prefer_huge_pages(std::uint8_t* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto first = page_up(reinterpret_cast<std::uintptr_t>(data));
  const auto last = page_down(reinterpret_cast<std::uintptr_t>(data) + size);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

// Maps the pages of a page-aligned range for writing without changing
// their bytes; false where the system cannot.
bool map_for_writing(std::uintptr_t at, std::uintptr_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  return madvise(reinterpret_cast<void*>(at), size, MADV_POPULATE_WRITE) == 0;
#else
  (void)at;
  (void)size;
  return false;
#endif
}

}  // namespace

PackageReceiver::PackageReceiver(bool prehash) : prehash_wanted_(prehash) {}

PackageReceiver::~PackageReceiver() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  more_.notify_one();
  room_.notify_one();
  if (hasher_.joinable()) hasher_.join();
  if (toucher_.joinable()) toucher_.join();
}

void PackageReceiver::expect(std::uint64_t length) {
  if (length <= bytes_.capacity()) return;
  reserve(static_cast<std::size_t>(length));
  touch_origin_ = reinterpret_cast<std::uintptr_t>(bytes_.data());
  touched_ = page_up(touch_origin_);
  touch_end_ = page_down(touch_origin_ + bytes_.capacity());
  if (touch_end_ > touched_ + 2 * kTouchStep) toucher_ = std::thread([this] { touch_ahead(); });
}

void PackageReceiver::allow(std::uint64_t most) {
  if (most <= bytes_.capacity()) return;
  try {
    reserve(static_cast<std::size_t>(most));
  } catch (const std::bad_alloc&) {
    // A system that will not set the range aside: the buffer grows instead.
  }
}

void PackageReceiver::reserve(std::size_t capacity) {
  bytes_.reserve(capacity);
  prefer_huge_pages(bytes_.data(), bytes_.capacity());
}

void PackageReceiver::append(std::span<const std::uint8_t> piece) {
  if (piece.empty()) return;
  if (prehash_wanted_ && !hasher_.joinable()) hasher_ = std::thread([this] { hash_behind(); });
  if (bytes_.size() + piece.size() > bytes_.capacity()) grow(bytes_.size() + piece.size());
  bytes_.insert(bytes_.end(), piece.begin(), piece.end());

  std::lock_guard lock(mutex_);
  base_ = bytes_.data();
  published_ = bytes_.size();
  if (hash_waiting_ && published_ - hashed_ >= kSmallestStep) more_.notify_one();
  if (touch_waiting_ && touch_origin_ + published_ + kTouchWindow >= touched_ + kTouchStep) {
    room_.notify_one();
  }
}

void PackageReceiver::grow(std::size_t needed) {
  // Growing moves the buffer the other threads work on: the touch thread
  // stops, and the hash thread first takes in all it was given.
  stop_touching();
  std::unique_lock lock(mutex_);
  if (hasher_.joinable()) {
    draining_ = true;
    if (hash_waiting_) more_.notify_one();
    drained_.wait(lock, [this] { return hashed_ == published_; });
    draining_ = false;
  }
  reserve(std::max(bytes_.capacity() * 2, needed));
}

void PackageReceiver::hash_behind() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancelled_) return;
    const std::size_t available = published_ - hashed_;
    if (available == 0 && closed_) return;
    if (available >= kSmallestStep || (available > 0 && (closed_ || draining_))) {
      const std::span<const std::uint8_t> step(base_ + hashed_, std::min(available, kLargestStep));
      lock.unlock();
      prehash_.update(step);
      lock.lock();
      hashed_ += step.size();
      if (draining_ && hashed_ == published_) drained_.notify_one();
      continue;
    }
    hash_waiting_ = true;
    more_.wait(lock);
    hash_waiting_ = false;
  }
}

void PackageReceiver::touch_ahead() {
  std::unique_lock lock(mutex_);
  while (!cancelled_ && !closed_ && !stop_touching_ && touched_ < touch_end_) {
    if (touched_ >= touch_origin_ + published_ + kTouchWindow) {
      touch_waiting_ = true;
      room_.wait(lock);
      touch_waiting_ = false;
      continue;
    }
    const std::uintptr_t at = touched_;
    const std::uintptr_t size = std::min(kTouchStep, touch_end_ - at);
    lock.unlock();
    const bool mapped = map_for_writing(at, size);
    lock.lock();
    if (!mapped) return;
    touched_ = at + size;
  }
}

void PackageReceiver::stop_touching() {
  if (!toucher_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_touching_ = true;
  }
  room_.notify_one();
  toucher_.join();
}

std::optional<PackageReceiver::Digest> PackageReceiver::finish() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  more_.notify_one();
  room_.notify_one();
  if (toucher_.joinable()) toucher_.join();
  if (!prehash_wanted_) return std::nullopt;
  if (hasher_.joinable()) hasher_.join();
  return prehash_.finish();
}

std::vector<std::uint8_t> PackageReceiver::take() {
  return std::move(bytes_);
}

}  // namespace brimhale::updater
