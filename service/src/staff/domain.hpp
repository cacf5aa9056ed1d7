#pragma once

#include <optional>
#include <string>
#include <vector>

#include "auth/accounts.hpp"
#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::staff {

// The rules of staff accounts, over one unit of work. New accounts start
// inactive with an invitation; the message that carries it is sent by the
// caller once the unit of work has committed.

// Roles that may be given here: superadmins are made at first start only.
bool is_assignable_role(const std::string& role);

struct Invitation {
  auth::NewUser invitee;
  std::string token;  // raw: only the invitee's link carries it
};

struct Changed {
  storage::User account;
  std::optional<Invitation> invitation;  // to be sent, when the change made one
};

std::vector<storage::User> list_accounts(storage::Session& s, const std::optional<std::string>& property_id);

// A taken e-mail is a conflict; the property must exist.
domain::Outcome<Changed> create_account(storage::Session& s, const auth::NewUser& account, std::int64_t invite_ttl,
                                        std::int64_t now);

struct StandingChange {
  std::optional<bool> active;
  std::optional<std::string> role;         // "admin" or "staff"
  std::optional<std::string> property_id;  // a known property
};
// Deactivating (active false) or demoting a superadmin follows
// `deactivate_account`'s guards. Reactivating an account that never set its
// password sends it a fresh invitation instead: it stays inactive until that
// is accepted.
domain::Outcome<Changed> update_account(storage::Session& s, const std::string& acting_user_id, const std::string& id,
                                        const StandingChange& change, std::int64_t invite_ttl, std::int64_t now);

// Locks the account out at once: its refresh-token families are revoked and
// its unused invitations withdrawn (access tokens are refused by the
// account check on every call). Nobody deactivates their own account, and
// the last active superadmin stays.
domain::Outcome<storage::User> deactivate_account(storage::Session& s, const std::string& acting_user_id,
                                                  const std::string& id, std::int64_t now);

// Turns an application into an inactive account with an invitation, and
// takes it off the pending list. An e-mail that has an account by now is a
// conflict: nobody is invited twice.
domain::Outcome<Changed> invite_applicant(storage::Session& s, const std::string& applicant_id, const std::string& role,
                                          const std::string& property_id, std::int64_t invite_ttl, std::int64_t now);
domain::Outcome<std::string> discard_applicant(storage::Session& s, const std::string& applicant_id);

}  // namespace brimhale::staff
