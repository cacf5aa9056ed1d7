/*
 * Declares the final SQLite-backed EventTypeRepository defined in event_types.cpp, which works
 * through a borrowed Connection that must outlive the object.
 */
#pragma once

#include "storage/event_types.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteEventTypes final : public EventTypeRepository {
 public:
  explicit SqliteEventTypes(Connection& db) : db_(db) {}
  std::vector<EventType> list(const std::string& property_id) override;
  std::optional<std::string> find_slug(const std::string& property_id, const std::string& slug) override;
  void create(const EventType& type) override;
  bool remove(const std::string& property_id, const std::string& id) override;
  void place(const std::string& property_id, const std::vector<Placement>& rows) override;

 private:
  // Not owned; as a reference member it also removes copy assignment.
  Connection& db_;
};

}  // namespace brimhale::storage
