#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/inventory.hpp"
#include "storage/pricing.hpp"
#include "storage/records.hpp"

namespace brimhale::storage {

// The repositories one unit of work sees. A server database backend fills
// these same interfaces; callers never see SQL.
class PropertyRepository {
 public:
  virtual ~PropertyRepository() = default;
  virtual std::optional<Property> find(const std::string& id) = 0;
  virtual std::vector<Property> list() = 0;
};

class UserRepository {
 public:
  virtual ~UserRepository() = default;
  virtual std::optional<User> find_by_id(const std::string& id) = 0;
  virtual std::optional<User> find_by_email(const std::string& email) = 0;
  virtual bool any_with_role(const std::string& role) = 0;
  // Throws Error{Conflict} when the e-mail is taken.
  virtual void create(const User& user) = 0;
  virtual void set_password(const std::string& user_id, const std::string& password_hash, bool active) = 0;
};

class RefreshTokenRepository {
 public:
  virtual ~RefreshTokenRepository() = default;
  virtual void create(const RefreshToken& token) = 0;
  virtual std::optional<RefreshToken> find(const std::string& token_hash) = 0;
  // Marks a live token used; false when it was already used or revoked, so
  // two concurrent renewals cannot both win.
  virtual bool mark_used(const std::string& token_hash, UnixTime now) = 0;
  virtual void revoke_family(const std::string& family_id, UnixTime now) = 0;
  // Families revoked after `since`, with when each was.
  virtual std::vector<std::pair<std::string, UnixTime>> revoked_families_since(UnixTime since) = 0;
  // Expired tokens are refused anyway; dropping them keeps the table small.
  virtual void delete_expired(UnixTime now) = 0;
};

class InviteRepository {
 public:
  virtual ~InviteRepository() = default;
  virtual void create(const Invite& invite) = 0;
  virtual std::optional<Invite> find(const std::string& token_hash) = 0;
  // Consumes an unused, unexpired invitation; false otherwise.
  virtual bool consume(const std::string& token_hash, UnixTime now) = 0;
};

class MediaRepository {
 public:
  virtual ~MediaRepository() = default;
  virtual void create(const MediaFile& file) = 0;
  virtual std::optional<MediaFile> find(const std::string& name) = 0;
};

class Session {
 public:
  virtual ~Session() = default;
  virtual PropertyRepository& properties() = 0;
  virtual UserRepository& users() = 0;
  virtual RefreshTokenRepository& refresh_tokens() = 0;
  virtual InviteRepository& invites() = 0;
  virtual MediaRepository& media() = 0;
  virtual RoomTypeRepository& room_types() = 0;
  virtual RoomRepository& rooms() = 0;
  virtual RatePlanRepository& rate_plans() = 0;
  virtual CancellationPolicyRepository& cancellation_policies() = 0;
};

// Every access runs inside `read` or `write`; `write` is one transaction that
// commits when the function returns and rolls back when it throws.
class Storage {
 public:
  virtual ~Storage() = default;
  virtual void read(const std::function<void(Session&)>& work) = 0;
  virtual void write(const std::function<void(Session&)>& work) = 0;

  template <class F>
  auto query(F&& f) {
    std::optional<decltype(f(std::declval<Session&>()))> out;
    read([&](Session& s) { out.emplace(f(s)); });
    return std::move(*out);
  }
  template <class F>
  auto change(F&& f) {
    if constexpr (std::is_void_v<decltype(f(std::declval<Session&>()))>) {
      write([&](Session& s) { f(s); });
    } else {
      std::optional<decltype(f(std::declval<Session&>()))> out;
      write([&](Session& s) { out.emplace(f(s)); });
      return std::move(*out);
    }
  }
};

}  // namespace brimhale::storage
