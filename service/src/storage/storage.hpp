#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "storage/applicants.hpp"
#include "storage/bookings.hpp"
#include "storage/cancellation_policies.hpp"
#include "storage/event_types.hpp"
#include "storage/gallery.hpp"
#include "storage/invites.hpp"
#include "storage/kept_values.hpp"
#include "storage/media.hpp"
#include "storage/menu.hpp"
#include "storage/offers.hpp"
#include "storage/payments.hpp"
#include "storage/properties.hpp"
#include "storage/property_settings.hpp"
#include "storage/rate_plans.hpp"
#include "storage/records.hpp"
#include "storage/refresh_tokens.hpp"
#include "storage/refunds.hpp"
#include "storage/reports.hpp"
#include "storage/room_types.hpp"
#include "storage/rooms.hpp"
#include "storage/unmatched_payments.hpp"
#include "storage/users.hpp"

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
