/*
 * Wraps the SQLite C library. Connection opens and configures a database file, runs fixed SQL and
 * hands out Statement objects whose prepared handles it caches by SQL text. A cached Statement
 * moves its handle out of the slot while in use and, when destroyed, resets it and puts it back,
 * so a second request for the same text while the first is still live prepares a separate handle.
 * Failing calls throw Error, with constraint violations reported as Conflict and everything else
 * as Failure.
 */
#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

#include "storage/errors.hpp"

namespace brimhale::storage {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  const int code = sqlite3_extended_errcode(db);
  // The low byte of an extended error code is its primary code, so every constraint variant, such
  // as unique, not-null or foreign key, maps to Conflict.
  const auto kind = (code & 0xff) == SQLITE_CONSTRAINT ? Error::Kind::Conflict : Error::Kind::Failure;
  throw Error(kind, std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const {
  // The v2 close defers the actual close until outstanding statements are finalised, instead of
  // failing.
  sqlite3_close_v2(db);
}
void StatementFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  // Passing the byte length means the view need not be NUL-terminated; on failure raw stays null
  // and nothing is owned.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    fail(db, "prepare");
  }
  stmt_.reset(raw);
}

Statement::Statement(sqlite3* db, std::string_view sql, StatementHandle* slot) : db_(db), slot_(slot) {
  // Taking the handle leaves the slot empty, which is how both the destructor and a second request
  // for the same text can tell it is in use.
  if (*slot_) {
    stmt_ = std::move(*slot_);
  } else {
    // A temporary Statement does the preparing and error handling; once its handle is moved out,
    // its own destructor has nothing to finalise.
    Statement fresh(db, sql);
    stmt_ = std::move(fresh.stmt_);
  }
}

Statement::~Statement() {
  // Nothing is returned to the cache if there is no handle, no slot, or another statement with the
  // same text has already refilled the slot; in that last case this handle is simply finalised.
  if (!stmt_ || !slot_ || *slot_) return;
  // Reset ends its read of the database; nothing bound stays behind.
  sqlite3_reset(stmt_.get());
  // Clearing turns every parameter back to NULL, so a reused statement never carries an old value
  // into a parameter the next caller leaves unbound.
  sqlite3_clear_bindings(stmt_.get());
  *slot_ = std::move(stmt_);
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes the library copy the text, so the view only has to live until bind
  // returns.
  if (sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bind_null(index);
}

Statement& Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other result code throws, and fail never returns, so the function needs no final return
  // value.
  fail(db_, "step");
}

void Statement::run() {
  // Steps until the statement is done; any rows it yields are discarded.
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  // A NULL column gives an empty string, so text cannot tell NULL from an empty value;
  // optional_text checks is_null first for that reason.
  const auto* p = sqlite3_column_text(stmt_.get(), column);
  // The byte count is read after the text pointer, so the length matches the converted text and
  // embedded NUL bytes are kept.
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)))
           : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (is_null(column)) return std::nullopt;
  return integer(column);
}

std::int64_t Statement::integer(int column) const {
  // A NULL column reads as 0 here; optional_integer tells the two cases apart.
  return sqlite3_column_int64(stmt_.get(), column);
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

namespace {

// Before the library's first use: its memory statistics take one global
// lock on every allocation, which the reading threads would all queue on.
void configure_library_once() {
  // The static initialiser runs once per process and is thread-safe, so the memory-statistics
  // setting always comes before initialisation. Its result is kept, and every later call throws
  // again if initialisation failed.
  static const int configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize();
  }();
  if (configured != SQLITE_OK) throw Error(Error::Kind::Failure, "sqlite3_initialize failed");
}

}  // namespace

Connection::Connection(const std::filesystem::path& file, bool read_only) {
  configure_library_once();
  sqlite3* raw = nullptr;
  // NOMUTEX removes the library's per-connection lock, so a Connection and its statement cache
  // must be used by one thread at a time.
  const int flags =
      (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // Ownership is taken before the check because open can hand back a handle even when it fails,
  // and that handle still has to be closed.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    throw Error(Error::Kind::Failure, "open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  // Other processes (the test kit, a backup) may hold the lock for a moment.
  sqlite3_busy_timeout(raw, 5000);
  // WAL mode is stored in the database file, so only the writing connection sets it.
  if (!read_only) execute("PRAGMA journal_mode = WAL");
  execute("PRAGMA foreign_keys = ON");
  // In WAL mode NORMAL keeps the database consistent but can lose the most recent commits if power
  // fails.
  execute("PRAGMA synchronous = NORMAL");
  // Pages are read straight from the system's file cache, which every
  // connection shares, instead of being copied into each one's own cache.
  execute("PRAGMA mmap_size = 268435456");
}

Statement Connection::prepare(std::string_view sql) {
  // Texts built from filters are few, but bounded all the same.
  constexpr size_t kMostKept = 512;
  // The transparent hash and equal_to<> allow a lookup by string_view without first building a
  // std::string.
  auto it = kept_.find(sql);
  if (it == kept_.end()) {
    // Once the cache is full, new texts get an uncached statement that is finalised when dropped.
    if (kept_.size() >= kMostKept) return Statement(db_.get(), sql);
    // The slot starts empty, so the first Statement prepares the handle and fills the slot when it
    // is destroyed.
    it = kept_.emplace(std::string(sql), nullptr).first;
  }
  return Statement(db_.get(), sql, &it->second);
}

void Connection::execute(const std::string& sql) {
  char* message = nullptr;
  // sqlite3_exec accepts several semicolon-separated statements but no bound values.
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string detail = message ? message : "unknown error";
    // The message is allocated by the library and must be freed with sqlite3_free before throwing.
    sqlite3_free(message);
    throw Error(Error::Kind::Failure, "exec: " + detail);
  }
}

int Connection::changes() const {
  // Counts only the most recently completed INSERT, UPDATE or DELETE on this connection, so read
  // it straight after run.
  return sqlite3_changes(db_.get());
}

}  // namespace brimhale::storage
