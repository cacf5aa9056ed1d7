#pragma once

#include <span>

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage {

// Every schema step in version order.
std::span<const Migration> all_migrations();

}  // namespace brimhale::storage
