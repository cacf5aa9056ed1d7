#pragma once

#include "storage/sqlite/migrations/migration.hpp"

namespace brimhale::storage::migrations {

// The prompt sweep looks for prompts still waiting for their outcome, across
// properties and by age; there are only ever a few of them.
inline constexpr Migration k0012WaitingPrompts{12, "waiting prompts", R"sql(
CREATE INDEX payments_waiting ON payments(created_at) WHERE status IN ('initiated', 'pending');
)sql"};

}  // namespace brimhale::storage::migrations
