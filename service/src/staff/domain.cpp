/*
 * Holds the staff-account rules, run inside one storage session. Each function checks roles,
 * properties and e-mail uniqueness through the session's repositories, then creates, changes or
 * deactivates a user, and answers either a refusal or the result. Creating an account and inviting
 * an applicant both go through invites::create_invitation, and the raw token comes back in Changed
 * so the route can send it afterwards. must_stay guards every path that switches an account off or
 * takes a superadmin's role away.
 */
#include "staff/domain.hpp"

#include "invites/invitations.hpp"

namespace brimhale::staff {
namespace {

constexpr auto kSuperadmin = "superadmin";

domain::Refusal no_such_account() {
  return domain::not_found("This staff account does not exist.");
}

// Answers nullopt when the property exists, so callers can write `if (auto refused = …) return
// *refused;`.
std::optional<domain::Refusal> unknown_property(storage::Session& s, const std::string& property_id) {
  if (s.properties().find(property_id)) return std::nullopt;
  return domain::invalid("The field 'propertyId' must name a property.");
}

// What keeps an account switched on: it is not the caller's own, and not
// the last active superadmin.
std::optional<domain::Refusal> must_stay(storage::Session& s, const std::string& acting_user_id,
                                         const storage::User& account) {
  if (account.id == acting_user_id) return domain::conflict("You cannot deactivate or demote your own account.");
  // The count includes this account, since it is active. With one active superadmin the count is 1
  // and the guard refuses; with two it is 2, and removing this one still leaves one.
  if (account.role == kSuperadmin && account.active && s.users().count_active_with_role(kSuperadmin) <= 1) {
    return domain::conflict("The last active superadmin account must stay.");
  }
  return std::nullopt;
}

// Reads back the user that create_invitation just stored in this session, so the answer carries
// the stored record.
Changed invited(storage::Session& s, const auth::NewUser& n, std::int64_t ttl, std::int64_t now) {
  const auto created = invites::create_invitation(s, n, ttl, now);
  return {*s.users().find_by_id(created.user_id), Invitation{n, created.token}};
}

// Rebuilds the invitation's recipient from a stored user, for sending a repeat invitation.
auth::NewUser invitee_of(const storage::User& u) {
  return {u.email, u.first_name, u.last_name, u.role, u.property_id};
}

}  // namespace

bool is_assignable_role(const std::string& role) {
  return role == "admin" || role == "staff";
}

std::vector<storage::User> list_accounts(storage::Session& s, const std::optional<std::string>& property_id) {
  return s.users().list(property_id);
}

domain::Outcome<Changed> create_account(storage::Session& s, const auth::NewUser& account, std::int64_t invite_ttl,
                                        std::int64_t now) {
  if (!is_assignable_role(account.role)) return domain::invalid("The field 'role' must be admin or staff.");
  if (!account.property_id) return domain::invalid("The field 'propertyId' is required.");
  if (auto refused = unknown_property(s, *account.property_id)) return *refused;
  // The e-mail is normalised before the lookup, so an address that differs only in what
  // normalise_email changes is still a conflict.
  if (s.users().find_by_email(auth::normalise_email(account.email))) {
    return domain::conflict("An account with this e-mail already exists.");
  }
  return invited(s, account, invite_ttl, now);
}

domain::Outcome<storage::User> deactivate_account(storage::Session& s, const std::string& acting_user_id,
                                                  const std::string& id, std::int64_t now) {
  auto account = s.users().find_by_id(id);
  if (!account) return no_such_account();
  if (auto refused = must_stay(s, acting_user_id, *account)) return *refused;
  // The inactive flag is stored first. The account's refresh tokens and unused invitations are
  // then ended at `now`.
  account->active = false;
  s.users().set_standing(*account);
  s.refresh_tokens().revoke_user(id, now);
  s.invites().withdraw(id, now);
  return *account;
}

domain::Outcome<Changed> update_account(storage::Session& s, const std::string& acting_user_id, const std::string& id,
                                        const StandingChange& change, std::int64_t invite_ttl, std::int64_t now) {
  auto account = s.users().find_by_id(id);
  if (!account) return no_such_account();
  if (change.role && !is_assignable_role(*change.role)) {
    return domain::invalid("The field 'role' must be admin or staff.");
  }
  if (change.property_id) {
    if (auto refused = unknown_property(s, *change.property_id)) return *refused;
  }
  // The changes are collected on the copy `next`. The earlier refusals all come before any write,
  // and set_standing stores the result at the end.
  auto next = *account;
  if (change.role && *change.role != account->role) {
    // Only a change to a superadmin's role meets must_stay here. For example, the last active
    // superadmin changed to admin is refused, and so is a caller demoting their own superadmin
    // account.
    if (account->role == kSuperadmin) {
      if (auto refused = must_stay(s, acting_user_id, *account)) return *refused;
    }
    next.role = *change.role;
  }
  if (change.property_id) {
    // This is checked against next.role, so a body that changes a superadmin to admin and also
    // gives a propertyId is accepted.
    if (next.role == kSuperadmin) {
      return domain::invalid("The field 'propertyId' applies to admin and staff accounts only.");
    }
    next.property_id = change.property_id;
  }
  // A superadmin demoted without a propertyId, and holding none, is refused here.
  if (next.role != kSuperadmin && !next.property_id) {
    return domain::invalid("The field 'propertyId' is required for admin and staff accounts.");
  }

  std::optional<Invitation> invitation;
  // change.active == false holds only when isActive was sent as false; an absent value compares
  // unequal to both true and false.
  if (change.active == false && account->active) {
    if (auto refused = must_stay(s, acting_user_id, *account)) return *refused;
    next.active = false;
    s.refresh_tokens().revoke_user(id, now);
    s.invites().withdraw(id, now);
  } else if (change.active == true && !account->active) {
    // An account that has a password simply comes back on. One that never set a password stays
    // inactive: its pending invitations are withdrawn and it gets a fresh token.
    if (account->password_hash) {
      next.active = true;
    } else {
      s.invites().withdraw(id, now);
      invitation = Invitation{invitee_of(next), invites::invite_again(s, id, invite_ttl, now)};
    }
  }
  // The account is written even when nothing changed.
  s.users().set_standing(next);
  return Changed{next, invitation};
}

domain::Outcome<Changed> invite_applicant(storage::Session& s, const std::string& applicant_id, const std::string& role,
                                          const std::string& property_id, std::int64_t invite_ttl, std::int64_t now) {
  const auto applicant = s.applicants().find(applicant_id);
  if (!applicant) return domain::not_found("This application does not exist.");
  if (!is_assignable_role(role)) return domain::invalid("The field 'role' must be admin or staff.");
  if (auto refused = unknown_property(s, property_id)) return *refused;
  if (s.users().find_by_email(applicant->email)) {
    return domain::conflict("An account with this e-mail already exists.");
  }
  // The application is removed before the invitation is made, in the same session, so both steps
  // stand or fall with that unit of work.
  s.applicants().remove(applicant_id);
  return invited(s, {applicant->email, applicant->first_name, applicant->last_name, role, property_id}, invite_ttl,
                 now);
}

domain::Outcome<std::string> discard_applicant(storage::Session& s, const std::string& applicant_id) {
  // remove answers false for an unknown id, which becomes the not-found refusal.
  if (!s.applicants().remove(applicant_id)) return domain::not_found("This application does not exist.");
  return applicant_id;
}

}  // namespace brimhale::staff
