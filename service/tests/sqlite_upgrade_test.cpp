// A database written by an older version opens with the newer schema steps
// applied over its rows.
#include <gtest/gtest.h>

#include "service_fixture.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/sqlite/migrations/migrations.hpp"
#include "storage/sqlite/sqlite_storage.hpp"

namespace brimhale::testing {
namespace {

// The steps before this one are applied by hand, the rest by the store.
constexpr int kFirstNewStep = 11;

TEST(SqliteUpgrade, AnOlderDatabaseKeepsItsRoomsInCreationOrder) {
  TempDir dir;
  const auto file = dir.path() / "brimhale.db";
  std::vector<std::string> properties;
  {
    storage::Connection db(file);
    db.execute(
        "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT "
        "NULL)");
    for (const auto& m : storage::all_migrations()) {
      if (m.version >= kFirstNewStep) break;
      db.execute(std::string(m.sql));
      db.change("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?1, ?2, 0)", std::int64_t{m.version},
                m.name);
    }
    auto listed = db.prepare("SELECT id FROM properties ORDER BY rowid");
    while (listed.step()) properties.push_back(listed.text(0));
    ASSERT_GE(properties.size(), 2u);
    constexpr auto kType =
        "INSERT INTO room_types (id, property_id, slug, name, max_adults, max_children, total_units, base_price)"
        " VALUES (?1, ?2, ?1, ?1, 2, 0, 5, 100)";
    db.change(kType, "t-a", properties[0]);
    db.change(kType, "t-b", properties[0]);
    db.change(kType, "t-o", properties[1]);
    constexpr auto kRoom =
        "INSERT INTO rooms (id, property_id, room_type_id, room_number, status) VALUES (?1, ?2, ?3, ?4, 'active')";
    db.change(kRoom, "r-9", properties[0], "t-b", "9");
    db.change(kRoom, "r-o", properties[1], "t-o", "1");
    db.change(kRoom, "r-5", properties[0], "t-a", "5");
    db.change(kRoom, "r-1", properties[0], "t-b", "1");
  }

  storage::SqliteStorage store(file);
  EXPECT_EQ(store.schema_version(), storage::all_migrations().back().version);
  const auto ids = [&](const std::string& property, std::optional<std::string> type) {
    storage::RoomFilter filter;
    filter.room_type_id = std::move(type);
    std::vector<std::string> out;
    for (const auto& r : store.query([&](storage::Session& s) { return s.rooms().list(property, filter); }))
      out.push_back(r.id);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(properties[0], std::nullopt), (V{"r-9", "r-5", "r-1"}));
  EXPECT_EQ(ids(properties[0], "t-b"), (V{"r-9", "r-1"}));
  EXPECT_EQ(ids(properties[1], std::nullopt), V{"r-o"});
}

}  // namespace
}  // namespace brimhale::testing
