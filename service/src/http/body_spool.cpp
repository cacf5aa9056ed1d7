/*
 * Holds a request body in memory until it would pass the threshold, then in an unlinked temporary
 * file read back through a read-only mapping. Callers call expect, append each chunk, finish once,
 * then view; size_ counts bytes in whichever store is active.
 */
#include "http/body_spool.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace brimhale::http {

BodySpool::BodySpool(std::filesystem::path folder, size_t threshold)
    : folder_(std::move(folder)), threshold_(threshold) {}

BodySpool::~BodySpool() {
  if (map_) ::munmap(map_, size_);
  if (fd_ >= 0) ::close(fd_);
}

bool BodySpool::to_disk() {
  std::array<unsigned char, 16> raw{};
  randombytes_buf(raw.data(), raw.size());
  std::array<char, 33> hex{};
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  // A random 128-bit name in hex; O_EXCL refuses an existing file rather than sharing it.
  const auto path = folder_ / (std::string(hex.data(), 32) + ".part");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);  // whatever the umask
  ::unlink(path.c_str());
  fd_ = fd;
  // Moves what memory held and resets size_, because append now sees an open descriptor, writes
  // those bytes to the file and counts them again.
  const auto kept = std::move(memory_);
  memory_ = std::string();
  size_ = 0;
  return append(kept);
}

bool BodySpool::expect(size_t length) {
  // An empty folder disables spooling, so everything stays in memory.
  if (length <= threshold_ || folder_.empty() || on_disk()) return true;
  return to_disk();
}

bool BodySpool::append(std::string_view bytes) {
  if (!on_disk()) {
    // With a 64 KiB threshold, 60 KiB held plus an 8 KiB chunk makes 68 KiB, which moves the body
    // to disk before writing.
    if (folder_.empty() || memory_.size() + bytes.size() <= threshold_) {
      memory_.append(bytes);
      size_ += bytes.size();
      return true;
    }
    if (!to_disk()) return false;
  }
  while (!bytes.empty()) {
    const auto n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write is taken as failure, so the loop cannot spin.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    size_ += static_cast<size_t>(n);
  }
  return true;
}

bool BodySpool::finish() {
  // A body in memory or an empty file needs no mapping, and mmap refuses a zero length.
  if (!on_disk() || map_ || size_ == 0) return true;
  void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
  if (map == MAP_FAILED) return false;
  map_ = map;
  return true;
}

std::string_view BodySpool::view() const {
  if (!on_disk()) return memory_;
  if (!map_) return {};
  return {static_cast<const char*>(map_), size_};
}

int sweep_spool_folder(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code gone;
    if (entry.is_regular_file(gone) && entry.path().extension() == ".part" && std::filesystem::remove(entry, gone)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace brimhale::http
