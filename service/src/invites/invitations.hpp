#pragma once

#include <cstdint>
#include <string>

#include "auth/accounts.hpp"
#include "invites/outbox.hpp"
#include "storage/storage.hpp"

namespace brimhale::invites {

struct CreatedInvitation {
  std::string user_id;
  std::string token;  // the raw token: only the invitee's link carries it
};

// Creates the inactive account and its invitation in one unit of work.
// Throws storage::Error{Conflict} when the e-mail is taken.
CreatedInvitation create_invitation(storage::Storage& storage, const auth::NewUser& invitee, std::int64_t ttl,
                                    std::int64_t now);
// The same inside the caller's unit of work.
CreatedInvitation create_invitation(storage::Session& s, const auth::NewUser& invitee, std::int64_t ttl,
                                    std::int64_t now);
// A fresh invitation for an existing account; answers the raw token.
std::string invite_again(storage::Session& s, const std::string& user_id, std::int64_t ttl, std::int64_t now);

// The link the invitee opens in the console, and the message that carries it.
std::string invitation_link(const std::string& console_url, const std::string& token);
Message invitation_message(const auth::NewUser& invitee, const std::string& link);

}  // namespace brimhale::invites
