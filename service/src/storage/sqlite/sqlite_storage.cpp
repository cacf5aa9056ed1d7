/*
 * Opens one SQLite file as a single writer session plus a pool of read-only sessions, each an Impl
 * bundling its own Connection with every repository bound to it. The constructor narrows the file
 * modes, runs pending migrations on the writer and only then opens the readers. read lends an idle
 * reader for one snapshot transaction and then returns it to the pool. write serialises callers on
 * a mutex and runs their work in an immediate transaction on the writer.
 */
#include "storage/sqlite/sqlite_storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "storage/errors.hpp"
#include "storage/sqlite/applicants.hpp"
#include "storage/sqlite/bookings.hpp"
#include "storage/sqlite/cancellation_policies.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/sqlite/event_types.hpp"
#include "storage/sqlite/gallery.hpp"
#include "storage/sqlite/invites.hpp"
#include "storage/sqlite/kept_values.hpp"
#include "storage/sqlite/media.hpp"
#include "storage/sqlite/menu.hpp"
#include "storage/sqlite/migrations/migrations.hpp"
#include "storage/sqlite/offers.hpp"
#include "storage/sqlite/payments.hpp"
#include "storage/sqlite/properties.hpp"
#include "storage/sqlite/property_settings.hpp"
#include "storage/sqlite/rate_plans.hpp"
#include "storage/sqlite/refresh_tokens.hpp"
#include "storage/sqlite/refunds.hpp"
#include "storage/sqlite/reports.hpp"
#include "storage/sqlite/room_types.hpp"
#include "storage/sqlite/rooms.hpp"
#include "storage/sqlite/unmatched_payments.hpp"
#include "storage/sqlite/users.hpp"

namespace brimhale::storage {
namespace sql {
// Created outside any transaction so that the per-migration transactions below can read and write
// it.
constexpr auto kCreateMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)";
constexpr auto kMigrationApplied = "SELECT 1 FROM schema_migrations WHERE version = ?1";
constexpr auto kRecordMigration =
    "INSERT INTO schema_migrations (version, name, applied_at) VALUES (?1, ?2, unixepoch())";
// COALESCE gives 0 for a database with no migrations recorded.
constexpr auto kSchemaVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
}  // namespace sql

namespace {

// The database and the WAL and shared-memory files SQLite makes beside it
// (with the database's mode) hold password and token hashes: ours alone,
// whatever the umask, also when an older version left them wider.
void keep_private(const std::filesystem::path& file) {
  // Creating the file here means SQLite opens an existing file, and fchmod narrows its mode even
  // when it already existed wider than 0600.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw Error(Error::Kind::Failure, "cannot create " + file.string());
  ::fchmod(fd, 0600);
  ::close(fd);
  for (const auto* suffix : {"-wal", "-shm", "-journal"}) {
    const auto side = file.string() + suffix;
    ::chmod(side.c_str(), 0600);  // absent ones are made later with the database's mode
  }
}

}  // namespace

// A Session whose repositories all hold references to db, so all their statements run on one
// connection and in one transaction.
struct SqliteStorage::Impl final : Session {
  Impl(const std::filesystem::path& file, bool read_only)
      : db(file, read_only),
        properties_(db),
        users_(db),
        refresh_(db),
        invites_(db),
        media_(db),
        room_types_(db),
        rooms_(db),
        rate_plans_(db),
        policies_(db),
        bookings_(db),
        payments_(db),
        refunds_(db),
        unmatched_(db),
        applicants_(db),
        offers_(db),
        event_types_(db),
        gallery_(db),
        menu_(db),
        property_settings_(db),
        reports_(db),
        kept_values_(db) {}

  PropertyRepository& properties() override { return properties_; }
  UserRepository& users() override { return users_; }
  RefreshTokenRepository& refresh_tokens() override { return refresh_; }
  InviteRepository& invites() override { return invites_; }
  MediaRepository& media() override { return media_; }
  RoomTypeRepository& room_types() override { return room_types_; }
  RoomRepository& rooms() override { return rooms_; }
  RatePlanRepository& rate_plans() override { return rate_plans_; }
  CancellationPolicyRepository& cancellation_policies() override { return policies_; }
  BookingRepository& bookings() override { return bookings_; }
  PaymentRepository& payments() override { return payments_; }
  RefundRepository& refunds() override { return refunds_; }
  UnmatchedPaymentRepository& unmatched_payments() override { return unmatched_; }
  ApplicantRepository& applicants() override { return applicants_; }
  OfferRepository& offers() override { return offers_; }
  EventTypeRepository& event_types() override { return event_types_; }
  GalleryRepository& gallery() override { return gallery_; }
  MenuRepository& menu() override { return menu_; }
  PropertySettingsRepository& property_settings() override { return property_settings_; }
  ReportRepository& reports() override { return reports_; }
  KeptValueRepository& kept_values() override { return kept_values_; }

  template <class F>
  void in_transaction(F&& work) {
    // IMMEDIATE takes the write lock up front, so a unit of work never fails
    // half-way on a lock held by another process.
    db.prepare("BEGIN IMMEDIATE").run();
    // COMMIT sits inside the try, so a failing commit also rolls back before the error propagates.
    try {
      work();
      db.prepare("COMMIT").run();
    } catch (...) {
      // Any exception, from work or from COMMIT, leaves no transaction open on this connection, so
      // the next call can BEGIN again.
      db.prepare("ROLLBACK").run();
      throw;
    }
  }

  void migrate() {
    db.execute(sql::kCreateMigrationTable);
    // Each migration gets its own transaction, so a failing one leaves the earlier ones applied
    // and neither its SQL nor its record in place.
    for (const auto& m : all_migrations()) {
      in_transaction([&] {
        auto applied = db.prepare(sql::kMigrationApplied);
        applied.bind(1, std::int64_t{m.version});
        // Already recorded, so rerunning migrate on each start applies only new versions.
        if (applied.step()) return;
        db.execute(std::string(m.sql));
        auto record = db.prepare(sql::kRecordMigration);
        record.bind(1, std::int64_t{m.version}).bind(2, m.name);
        record.run();
      });
    }
  }

  // Declared before the repositories so it is constructed before them and destroyed after them;
  // moving it below would hand them a reference to an unbuilt connection.
  Connection db;
  SqliteProperties properties_;
  SqliteUsers users_;
  SqliteRefreshTokens refresh_;
  SqliteInvites invites_;
  SqliteMedia media_;
  SqliteRoomTypes room_types_;
  SqliteRooms rooms_;
  SqliteRatePlans rate_plans_;
  SqliteCancellationPolicies policies_;
  SqliteBookings bookings_;
  SqlitePayments payments_;
  SqliteRefunds refunds_;
  SqliteUnmatchedPayments unmatched_;
  SqliteApplicants applicants_;
  SqliteOffers offers_;
  SqliteEventTypes event_types_;
  SqliteGallery gallery_;
  SqliteMenu menu_;
  SqlitePropertySettings property_settings_;
  SqliteReports reports_;
  SqliteKeptValues kept_values_;
};

SqliteStorage::SqliteStorage(const std::filesystem::path& file, unsigned readers) {
  // Runs before any connection opens the file, so the file is never created with a wider mode.
  keep_private(file);
  writer_ = std::make_unique<Impl>(file, false);
  // Migrated before any reader opens, so no reader starts on an older schema.
  writer_->migrate();
  // At least 4: the server's desk and report lanes hold fewer than that together on a small machine.
  const unsigned count = readers ? readers : std::clamp(std::thread::hardware_concurrency(), 4u, 16u);
  for (unsigned i = 0; i < count; ++i) {
    readers_.push_back(std::make_unique<Impl>(file, true));
    idle_readers_.push_back(readers_.back().get());
  }
}

// Defined here, where Impl is complete, so the unique_ptr members can destroy it.
SqliteStorage::~SqliteStorage() = default;

void SqliteStorage::read(const std::function<void(Session&)>& work) {
  Impl* reader = nullptr;
  {
    std::unique_lock lock(readers_mutex_);
    // Blocks until some reader is idle; readers are taken from the back, so the most recently
    // returned goes out first.
    reader_freed_.wait(lock, [&] { return !idle_readers_.empty(); });
    reader = idle_readers_.back();
    idle_readers_.pop_back();
  }
  const auto give_back = [&] {
    {
      std::lock_guard lock(readers_mutex_);
      idle_readers_.push_back(reader);
    }
    reader_freed_.notify_one();
  };
  // One snapshot for all statements of the unit of work (a page and its count).
  try {
    reader->db.prepare("BEGIN").run();
    work(*reader);
    reader->db.prepare("COMMIT").run();
  } catch (...) {
    // Rollback errors are swallowed so the reader still goes back to the pool and the original
    // exception is the one rethrown.
    try {
      reader->db.prepare("ROLLBACK").run();
    } catch (...) {
    }
    give_back();
    throw;
  }
  give_back();
}

void SqliteStorage::write(const std::function<void(Session&)>& work) {
  // Serialises writers in this process on the single writer connection.
  std::lock_guard lock(write_mutex_);
  writer_->in_transaction([&] { work(*writer_); });
}

int SqliteStorage::schema_version() {
  // Uses the writer connection, so it waits for any running write.
  std::lock_guard lock(write_mutex_);
  auto st = writer_->db.prepare(sql::kSchemaVersion);
  st.step();
  return static_cast<int>(st.integer(0));
}

}  // namespace brimhale::storage
