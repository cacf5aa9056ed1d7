#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace brimhale::http {

// Bodies up to this size stay in memory; longer ones go to a file as they
// arrive, so a client holding a half-sent upload costs disk, not memory.
inline constexpr size_t kSpoolThreshold = 64 * 1024;

// A request body being received. In memory until it passes the threshold (or
// is announced longer), then in a private file (0600) of `folder` that is
// unlinked as soon as it is open: it goes with the last handle, however the
// request or the process ends. Once finished, the bytes are read through a
// read-only mapping of that file, which costs no anonymous memory.
class BodySpool {
 public:
  BodySpool(std::filesystem::path folder, size_t threshold);
  ~BodySpool();
  BodySpool(const BodySpool&) = delete;
  BodySpool& operator=(const BodySpool&) = delete;

  // A body announced longer than the threshold goes to disk from its first byte.
  bool expect(size_t length);
  // False when the file could not be written.
  bool append(std::string_view bytes);
  // The body is whole: maps a spooled one. False when that failed.
  bool finish();

  // The whole body, valid while the spool lives (after finish()).
  std::string_view view() const;
  size_t size() const { return size_; }
  bool on_disk() const { return fd_ >= 0; }

 private:
  bool to_disk();

  std::filesystem::path folder_;
  size_t threshold_;
  std::string memory_;
  int fd_ = -1;
  void* map_ = nullptr;
  size_t size_ = 0;
};

// At start: removes whatever a process killed between creating a spool file
// and unlinking it left behind. Returns how many files were removed.
int sweep_spool_folder(const std::filesystem::path& folder);

}  // namespace brimhale::http
