#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/tokens.hpp"
#include "domain/refusal.hpp"
#include "storage/storage.hpp"

namespace brimhale::invites {

// The rules of invitations, over one unit of work: an invitation is found by
// the hash of its token, works once, and not at or after its expiry.

// Why the invitation cannot be used (NotFound, or Gone as used or expired);
// nullopt when it can.
std::optional<domain::Refusal> unusable(const std::optional<storage::Invite>& invite, std::int64_t now);

struct Invitee {
  std::string first_name;
  std::string role;
  std::optional<std::string> property_name;
};
domain::Outcome<Invitee> invitee_of(storage::Session& s, const std::string& token_hash, std::int64_t now);

struct Accepted {
  std::string user_id;
  auth::TokenPair tokens;
};
// Sets the password, activates the account and signs it in; a second accept
// of one invitation, even a concurrent one, is refused.
domain::Outcome<Accepted> accept_invitation(storage::Session& s, const auth::TokenIssuer& tokens,
                                            const std::string& token_hash, const std::string& password_hash,
                                            std::int64_t now);

}  // namespace brimhale::invites
