/*
 * Declares the SQLite media repository over a borrowed Connection that must outlive it. Beyond
 * plain records, it adds is_named and unnamed_before for finding files that no image address
 * refers to.
 */
#pragma once

#include "storage/media.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteMedia final : public MediaRepository {
 public:
  explicit SqliteMedia(Connection& db) : db_(db) {}
  void create(const MediaFile& file) override;
  std::optional<MediaFile> find(const std::string& name) override;
  bool is_named(const std::string& name) override;
  std::vector<std::string> unnamed_before(UnixTime before) override;
  bool remove(const std::string& name) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
