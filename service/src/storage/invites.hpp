#pragma once

#include <optional>
#include <string>

#include "storage/records.hpp"

namespace brimhale::storage {

class InviteRepository {
 public:
  virtual ~InviteRepository() = default;
  virtual void create(const Invite& invite) = 0;
  virtual std::optional<Invite> find(const std::string& token_hash) = 0;
  // Consumes an unused invitation whose expiry is after `now`; false
  // otherwise, so two concurrent accepts cannot both win.
  virtual bool consume(const std::string& token_hash, UnixTime now) = 0;
  // Marks every unused invitation of the account used, so none opens it again.
  virtual void withdraw(const std::string& user_id, UnixTime now) = 0;
};

}  // namespace brimhale::storage
