#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/storage.hpp"

namespace brimhale::storage {

// The embedded backend: one database file in the data folder, schema brought
// up to date when it opens. Safe to share between threads and with other
// processes working on the same file. In WAL mode readers do not wait for the
// writer, so reads go through a small pool of read-only connections, each
// used by one thread at a time, and writes through the one writer.
class SqliteStorage final : public Storage {
 public:
  // `readers` read-only connections; 0 picks from the number of cores.
  explicit SqliteStorage(const std::filesystem::path& file, unsigned readers = 0);
  ~SqliteStorage() override;

  void read(const std::function<void(Session&)>& work) override;
  void write(const std::function<void(Session&)>& work) override;

  // The highest migration version applied.
  int schema_version();

 private:
  struct Impl;
  std::mutex write_mutex_;
  std::unique_ptr<Impl> writer_;
  std::mutex readers_mutex_;
  std::condition_variable reader_freed_;
  std::vector<std::unique_ptr<Impl>> readers_;
  std::vector<Impl*> idle_readers_;
};

}  // namespace brimhale::storage
