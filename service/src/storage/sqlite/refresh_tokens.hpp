/*
 * Declares the SQLite refresh token repository; it borrows one Connection for all its statements,
 * so the connection must outlive it and its calls share that connection's transaction state.
 */
#pragma once

#include "storage/refresh_tokens.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteRefreshTokens final : public RefreshTokenRepository {
 public:
  explicit SqliteRefreshTokens(Connection& db) : db_(db) {}
  void create(const RefreshToken& token) override;
  std::optional<RefreshToken> find(const std::string& token_hash) override;
  bool mark_used(const std::string& token_hash, UnixTime now) override;
  void revoke_family(const std::string& family_id, UnixTime now) override;
  std::vector<std::pair<std::string, UnixTime>> revoked_families_since(UnixTime since) override;
  void revoke_user(const std::string& user_id, UnixTime now) override;
  void delete_expired(UnixTime now) override;

 private:
  // Borrowed reference, never owned or closed here.
  Connection& db_;
};

}  // namespace brimhale::storage
