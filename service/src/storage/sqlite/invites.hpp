/*
 * Declares the SQLite invite repository. It keeps a reference to the Connection, so that
 * connection must outlive every use of the object.
 */
#pragma once

#include "storage/invites.hpp"
#include "storage/sqlite/connection.hpp"

namespace brimhale::storage {

class SqliteInvites final : public InviteRepository {
 public:
  explicit SqliteInvites(Connection& db) : db_(db) {}
  void create(const Invite& invite) override;
  std::optional<Invite> find(const std::string& token_hash) override;
  bool consume(const std::string& token_hash, UnixTime now) override;
  void withdraw(const std::string& user_id, UnixTime now) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
