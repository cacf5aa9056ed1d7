/*
 * Declares SQLite implementations of the property, user, refresh token and media repositories,
 * each a thin class that holds a reference to a Connection owned elsewhere and overrides its
 * interface method by method. None keeps state beyond that reference, so several may share one
 * connection and see the same transaction.
 */
#pragma once

#include "storage/sqlite/connection.hpp"
#include "storage/storage.hpp"

namespace brimhale::storage {

class SqliteProperties final : public PropertyRepository {
 public:
  // Explicit so a Connection never converts into a repository by accident.
  explicit SqliteProperties(Connection& db) : db_(db) {}
  std::optional<Property> find(const std::string& id) override;
  std::vector<Property> list() override;

 private:
  // Borrowed; the connection must outlive this object.
  Connection& db_;
};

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
  // As with every class here, only a reference; nothing is closed on destruction.
  Connection& db_;
};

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
  Connection& db_;
};

class SqliteMedia final : public MediaRepository {
 public:
  explicit SqliteMedia(Connection& db) : db_(db) {}
  void create(const MediaFile& file) override;
  std::optional<MediaFile> find(const std::string& name) override;
  bool is_named(const std::string& name) override;
  std::vector<std::string> unnamed_before(UnixTime before) override;
  bool remove(const std::string& name) override;

 private:
  // Borrowed like the others; copying the class shares the same connection.
  Connection& db_;
};

}  // namespace brimhale::storage
