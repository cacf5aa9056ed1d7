#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "storage/storage.hpp"

namespace brimhale::storage {

class Connection;

// The embedded backend: one database file in the data folder, schema brought
// up to date when it opens. Safe to share between threads and with other
// processes working on the same file.
class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(const std::filesystem::path& file);
  ~SqliteStorage() override;

  void read(const std::function<void(Session&)>& work) override;
  void write(const std::function<void(Session&)>& work) override;

  // The highest migration version applied.
  int schema_version();

 private:
  struct Impl;
  std::mutex mutex_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brimhale::storage
