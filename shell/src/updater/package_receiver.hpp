#pragma once
// A package's bytes as they arrive, kept in one buffer, with their
// BLAKE2b-512 computed on a second thread that follows the receive: receiving
// and hashing run side by side, and the hash reads the bytes where they lie.
// When the length is known, a third thread maps the buffer's pages a little
// ahead of the receive, so that the receive does not wait on page faults.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "updater/minisign.hpp"

namespace brimhale::updater {

class PackageReceiver {
 public:
  using Digest = std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX>;

  // Without `prehash` the bytes are only kept.
  explicit PackageReceiver(bool prehash);
  // Stops the hash where it is; the bytes are dropped.
  ~PackageReceiver();
  PackageReceiver(const PackageReceiver&) = delete;
  PackageReceiver& operator=(const PackageReceiver&) = delete;

  // Sizes the buffer once for a body of this length; before the first piece.
  void expect(std::uint64_t length);
  // For a body of unknown length that may be this long: the buffer's
  // address range is set aside once, so that it never moves or doubles,
  // and only the pages that receive bytes take memory.
  void allow(std::uint64_t most);
  void append(std::span<const std::uint8_t> piece);

  // Once the last piece is in: waits for the hash to take in the rest. The
  // digest of all bytes appended, or none without `prehash`.
  std::optional<Digest> finish();
  // After finish().
  std::vector<std::uint8_t> take();

 private:
  void hash_behind();
  void touch_ahead();
  void stop_touching();
  void grow(std::size_t needed);
  void reserve(std::size_t capacity);

  const bool prehash_wanted_;
  Prehash prehash_;
  std::vector<std::uint8_t> bytes_;  // written by the receiving thread only

  // The hash thread reads [hashed_, published_) from base_, and nothing
  // else; the touch thread maps pages of [touched_, touch_end_) only.
  std::mutex mutex_;
  std::condition_variable more_;     // the hash thread waits here for bytes
  std::condition_variable drained_;  // the receiver waits here before the buffer moves
  std::condition_variable room_;     // the touch thread waits here to stay near the receive
  const std::uint8_t* base_ = nullptr;
  std::size_t published_ = 0;
  std::size_t hashed_ = 0;
  std::uintptr_t touch_origin_ = 0;  // the buffer's address while the touch thread runs
  std::uintptr_t touched_ = 0;
  std::uintptr_t touch_end_ = 0;
  bool hash_waiting_ = false;
  bool touch_waiting_ = false;
  bool draining_ = false;
  bool stop_touching_ = false;
  bool closed_ = false;
  bool cancelled_ = false;
  std::thread hasher_;
  std::thread toucher_;
};

}  // namespace brimhale::updater
