/*
 * Creates invited accounts and their single-use tokens, and builds the console link and the
 * message. The raw token goes back to the caller, while storage keeps only its SHA-256 hash.
 */
#include "invites/invitations.hpp"

#include "common/crypto.hpp"

namespace brimhale::invites {

CreatedInvitation create_invitation(storage::Storage& storage, const auth::NewUser& n, std::int64_t ttl,
                                    std::int64_t now) {
  // Runs the session overload inside storage.change, so the account and its invitation are written
  // in one unit of work.
  return storage.change([&](storage::Session& s) { return create_invitation(s, n, ttl, now); });
}

CreatedInvitation create_invitation(storage::Session& s, const auth::NewUser& n, std::int64_t ttl, std::int64_t now) {
  const auto user_id = common::random_uuid();
  s.users().create(
      {user_id, auth::normalise_email(n.email), n.first_name, n.last_name, n.role, n.property_id, std::nullopt, false});
  return {user_id, invite_again(s, user_id, ttl, now)};
}

std::string invite_again(storage::Session& s, const std::string& user_id, std::int64_t ttl, std::int64_t now) {
  auto token = common::random_token();
  // Adds a new row on each call and leaves earlier invitations of the account as they are; it
  // expires at now + ttl and starts unused.
  s.invites().create({common::sha256_hex(token), user_id, now + ttl, std::nullopt});
  return token;
}

std::string invitation_link(const std::string& console_url, const std::string& token) {
  auto base = console_url;
  // One trailing slash is dropped, so "C/" and "C" both give "C/set-password?token=...".
  if (!base.empty() && base.back() == '/') base.pop_back();
  // Tokens are base64url, which needs no escaping in a query.
  return base + "/set-password?token=" + token;
}

Message invitation_message(const auth::NewUser& invitee, const std::string& link) {
  return {invitee.email, "Your Brimhale Admin account",
          "Hi " + invitee.first_name +
              ",\r\n\r\nYou have been invited to Brimhale Admin. Open this link to set your "
              "password and sign in:\r\n\r\n" +
              link + "\r\n"};
}

}  // namespace brimhale::invites
