/*
 * Declares the SQLite user repository, which keeps only a reference to the Connection given at
 * construction; that connection must outlive it, and each call is one statement on it.
 */
#pragma once

#include "storage/sqlite/connection.hpp"
#include "storage/users.hpp"

namespace brimhale::storage {

class SqliteUsers final : public UserRepository {
 public:
  explicit SqliteUsers(Connection& db) : db_(db) {}
  std::optional<User> find_by_id(const std::string& id) override;
  std::optional<User> find_by_email(const std::string& email) override;
  bool any_with_role(const std::string& role) override;
  void create(const User& user) override;
  void set_password(const std::string& user_id, const std::string& password_hash, bool active) override;
  std::vector<User> list(const std::optional<std::string>& property_id) override;
  void set_standing(const User& user) override;
  std::int64_t count_active_with_role(const std::string& role) override;

 private:
  Connection& db_;
};

}  // namespace brimhale::storage
