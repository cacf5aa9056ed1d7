#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace brimhale::storage {

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};

using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One prepared statement; values are bound by position (1-based), never
// spliced into the SQL text.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // Kept prepared: when done it is reset and goes back into `slot` if that is empty.
  Statement(sqlite3* db, std::string_view sql, StatementHandle* slot);
  Statement(Statement&&) = default;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bind_null(int index);

  // Steps once; true while a row is available.
  bool step();
  // Steps to completion; for statements that return no rows.
  void run();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3* db_;
  StatementHandle stmt_;
  StatementHandle* slot_ = nullptr;
};

class Connection {
 public:
  // A read-only connection never writes; in WAL mode it reads beside the writer.
  explicit Connection(const std::filesystem::path& file, bool read_only = false);

  // Each SQL text is parsed once per connection and kept; a statement still
  // in use when the same text is asked for again is prepared afresh.
  Statement prepare(std::string_view sql);
  // For fixed SQL without parameters (pragmas, migrations, BEGIN/COMMIT).
  void execute(const std::string& sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  // Runs a statement that returns no rows, its values bound in order, and
  // answers how many rows it changed.
  template <class... Values>
  int change(std::string_view sql, const Values&... values) {
    auto st = prepare(sql);
    int index = 0;
    (st.bind(++index, values), ...);
    st.run();
    return changes();
  }
  // Whether a query, its values bound in order, yields any row.
  template <class... Values>
  bool exists(std::string_view sql, const Values&... values) {
    auto st = prepare(sql);
    int index = 0;
    (st.bind(++index, values), ...);
    return st.step();
  }

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unique_ptr<sqlite3, SqliteCloser> db_;
  // After db_, so the statements are finalised before it is closed.
  std::unordered_map<std::string, StatementHandle, TextHash, std::equal_to<>> kept_;
};

}  // namespace brimhale::storage
