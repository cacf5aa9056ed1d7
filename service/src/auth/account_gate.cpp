/*
 * Puts an account lookup behind a signature-checking verifier, so that a token passes only while
 * its stored account is active and matches the role and property the token claims.
 */
#include "auth/account_gate.hpp"

namespace brimhale::auth {

bool account_stands_behind(const std::optional<storage::User>& account, const http::Caller& caller) {
  return account && account->active && account->role == caller.role && account->property_id == caller.property_id;
}

std::optional<http::Caller> AccountGate::verify(const std::string& token) const {
  auto caller = tokens_.verify(token);
  if (!caller) return std::nullopt;
  // The lookup runs only after the signature check succeeds, so an unsigned or expired token costs
  // no query.
  const auto account = storage_.query([&](storage::Session& s) { return s.users().find_by_id(caller->user_id); });
  if (!account_stands_behind(account, *caller)) return std::nullopt;
  return caller;
}

}  // namespace brimhale::auth
