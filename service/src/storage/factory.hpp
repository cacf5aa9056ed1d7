#pragma once

#include <memory>

#include "config/settings.hpp"
#include "storage/storage.hpp"

namespace brimhale::storage {

// The backend the settings name, opened and migrated. "sqlite" keeps one
// database file, brimhale.db, in the data folder. Throws storage::Error when
// it cannot be opened.
std::unique_ptr<Storage> open_storage(const config::Settings& settings);

}  // namespace brimhale::storage
