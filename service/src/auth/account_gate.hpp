#pragma once

#include <optional>
#include <string>

#include "http/access.hpp"
#include "storage/storage.hpp"

namespace brimhale::auth {

// Access tokens live for minutes, but a deactivated account must stop at
// once: behind the signature check, each call looks the account up (one
// primary-key read) and is refused unless it is active and still holds the
// role and property its token claims. A changed role or property therefore
// sends the console to renew, which issues the account's new claims.
class AccountGate final : public http::TokenVerifier {
 public:
  AccountGate(const http::TokenVerifier& tokens, storage::Storage& storage) : tokens_(tokens), storage_(storage) {}
  std::optional<http::Caller> verify(const std::string& token) const override;
  bool plausible(const std::string& token) const override { return tokens_.verify(token).has_value(); }

 private:
  const http::TokenVerifier& tokens_;
  storage::Storage& storage_;
};

// Whether the account, as stored, still stands behind what the token says.
bool account_stands_behind(const std::optional<storage::User>& account, const http::Caller& caller);

}  // namespace brimhale::auth
