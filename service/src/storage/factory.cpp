#include "storage/factory.hpp"

#include "storage/errors.hpp"
#include "storage/sqlite/sqlite_storage.hpp"

namespace brimhale::storage {

std::unique_ptr<Storage> open_storage(const config::Settings& settings) {
  if (settings.storage == "sqlite") return std::make_unique<SqliteStorage>(settings.data_dir / "brimhale.db");
  // The settings check refuses other names; this guards callers that skip it.
  throw Error(Error::Kind::Failure, "unknown storage backend \"" + settings.storage + "\"");
}

}  // namespace brimhale::storage
