/*
 * Decides whether an invitation can be used, describes its invitee, and consumes it on acceptance.
 * Both operations call unusable first and run inside the caller's session.
 */
#include "invites/domain.hpp"

namespace brimhale::invites {
namespace {

domain::Refusal no_such_invitation() {
  return domain::not_found("This invitation does not exist.");
}
domain::Refusal used() {
  return domain::gone("INVITE_USED", "This invitation has already been used.");
}

}  // namespace

std::optional<domain::Refusal> unusable(const std::optional<storage::Invite>& invite, std::int64_t now) {
  if (!invite) return no_such_invitation();
  if (invite->used_at) return used();
  // An invitation is already expired at expires_at itself, not only after it.
  if (invite->expires_at <= now) return domain::gone("INVITE_EXPIRED", "This invitation has expired.");
  return std::nullopt;
}

domain::Outcome<Invitee> invitee_of(storage::Session& s, const std::string& token_hash, std::int64_t now) {
  const auto invite = s.invites().find(token_hash);
  if (auto refusal = unusable(invite, now)) return *refusal;
  const auto user = s.users().find_by_id(invite->user_id);
  // An invitation whose account is missing is answered like an unknown one.
  if (!user) return no_such_invitation();
  Invitee out{user->first_name, user->role, std::nullopt};
  if (user->property_id) {
    // A property that cannot be found leaves the name empty rather than refusing.
    if (auto property = s.properties().find(*user->property_id)) out.property_name = property->name;
  }
  return out;
}

domain::Outcome<Accepted> accept_invitation(storage::Session& s, const auth::TokenIssuer& tokens,
                                            const std::string& token_hash, const std::string& password_hash,
                                            std::int64_t now) {
  const auto invite = s.invites().find(token_hash);
  if (auto refusal = unusable(invite, now)) return *refusal;
  // Conditional, so two accepts of one invitation cannot both succeed.
  if (!s.invites().consume(token_hash, now)) return used();
  auto user = s.users().find_by_id(invite->user_id);
  if (!user) return no_such_invitation();
  s.users().set_password(user->id, password_hash, true);
  // Only the local copy changes here; the issuer receives the account as active.
  user->active = true;
  return Accepted{user->id, tokens.issue(s, *user, now)};
}

}  // namespace brimhale::invites
