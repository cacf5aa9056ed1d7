#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/records.hpp"

namespace brimhale::storage {

class UserRepository {
 public:
  virtual ~UserRepository() = default;
  virtual std::optional<User> find_by_id(const std::string& id) = 0;
  // Exact match: callers pass the e-mail lower-cased, as it is stored.
  virtual std::optional<User> find_by_email(const std::string& email) = 0;
  virtual bool any_with_role(const std::string& role) = 0;
  // Throws Error{Conflict} when the e-mail is taken.
  virtual void create(const User& user) = 0;
  virtual void set_password(const std::string& user_id, const std::string& password_hash, bool active) = 0;
  // Every account, or those of one property, in the order they were created.
  virtual std::vector<User> list(const std::optional<std::string>& property_id) = 0;
  // Writes the role, the property and whether the account is active.
  virtual void set_standing(const User& user) = 0;
  virtual std::int64_t count_active_with_role(const std::string& role) = 0;
};

}  // namespace brimhale::storage
