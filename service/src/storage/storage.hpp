#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/applicants.hpp"
#include "storage/bookings.hpp"
#include "storage/content.hpp"
#include "storage/inventory.hpp"
#include "storage/invites.hpp"
#include "storage/kept_values.hpp"
#include "storage/payments.hpp"
#include "storage/pricing.hpp"
#include "storage/property_settings.hpp"
#include "storage/records.hpp"
#include "storage/refunds.hpp"
#include "storage/reports.hpp"
#include "storage/unmatched_payments.hpp"

namespace brimhale::storage {

// The repositories one unit of work sees. Every backend fills these same
// interfaces (callers never see SQL) and keeps the same contract, which
// tests/storage_contract_test.cpp holds any backend to:
// - Lists come in the order the records were created, unless a call says
//   otherwise; a page (offset, limit) is a slice of that order.
// - Texts compare exactly, letter case included, except where a call says
//   otherwise (room numbers).
// - A write that breaks a uniqueness or reference rule throws
//   Error{Conflict}; any other backend failure throws Error{Failure}. Such a
//   throw inside `write` rolls the whole unit of work back.
// - Calls that name a property never see another property's records.
class PropertyRepository {
 public:
  virtual ~PropertyRepository() = default;
  virtual std::optional<Property> find(const std::string& id) = 0;
  // In the order they were created.
  virtual std::vector<Property> list() = 0;
};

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

class RefreshTokenRepository {
 public:
  virtual ~RefreshTokenRepository() = default;
  virtual void create(const RefreshToken& token) = 0;
  virtual std::optional<RefreshToken> find(const std::string& token_hash) = 0;
  // Marks a live token used; false when it was already used or revoked, so
  // two concurrent renewals cannot both win.
  virtual bool mark_used(const std::string& token_hash, UnixTime now) = 0;
  virtual void revoke_family(const std::string& family_id, UnixTime now) = 0;
  // Families revoked after `since`, with the last revocation of each.
  virtual std::vector<std::pair<std::string, UnixTime>> revoked_families_since(UnixTime since) = 0;
  // Revokes every family of the account.
  virtual void revoke_user(const std::string& user_id, UnixTime now) = 0;
  // Drops tokens whose expiry is at or before `now`: they are refused
  // anyway, and dropping them keeps the table small.
  virtual void delete_expired(UnixTime now) = 0;
};

class MediaRepository {
 public:
  virtual ~MediaRepository() = default;
  virtual void create(const MediaFile& file) = 0;
  virtual std::optional<MediaFile> find(const std::string& name) = 0;
  // Whether a record shows the file: an event type's cover, a gallery image
  // or a room type's image whose address ends in "/media/<name>" (so an
  // address made under an earlier public URL still counts).
  virtual bool is_named(const std::string& name) = 0;
  // Uploads recorded before `before` that no record shows, oldest first.
  virtual std::vector<std::string> unnamed_before(UnixTime before) = 0;
  // False when no such upload is recorded.
  virtual bool remove(const std::string& name) = 0;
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
  virtual BookingRepository& bookings() = 0;
  virtual PaymentRepository& payments() = 0;
  virtual RefundRepository& refunds() = 0;
  virtual UnmatchedPaymentRepository& unmatched_payments() = 0;
  virtual ApplicantRepository& applicants() = 0;
  virtual OfferRepository& offers() = 0;
  virtual EventTypeRepository& event_types() = 0;
  virtual GalleryRepository& gallery() = 0;
  virtual MenuRepository& menu() = 0;
  virtual PropertySettingsRepository& property_settings() = 0;
  virtual ReportRepository& reports() = 0;
  virtual KeptValueRepository& kept_values() = 0;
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
