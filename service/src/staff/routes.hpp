#pragma once

#include <cstdint>
#include <string>

#include "common/clock.hpp"
#include "http/router.hpp"
#include "invites/outbox.hpp"
#include "storage/storage.hpp"

namespace brimhale::staff {

struct RouteDeps {
  storage::Storage& storage;
  invites::Outbox& outbox;
  const common::Clock& clock;
  std::string console_url;  // base of the invitation links
  std::int64_t invite_ttl;
};

// "/admin/staff…" and the invitation or discarding of pending applicants;
// the superadmin's, across every property.
void add_staff_routes(http::Router& router, RouteDeps deps);

}  // namespace brimhale::staff
