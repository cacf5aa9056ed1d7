#pragma once

#include <span>

#include "storage/migrations/migration.hpp"

namespace brimhale::storage {

// Every schema step in version order.
std::span<const Migration> all_migrations();

}  // namespace brimhale::storage
