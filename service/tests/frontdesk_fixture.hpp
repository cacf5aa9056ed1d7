#pragma once

#include <string>

#include "fake_daraja.hpp"
#include "inventory_fixture.hpp"

namespace brimhale::testing {

inline constexpr const char* kCallbackSecret = "callback-secret-for-the-front-desk-tests";

// The inventory fixture with helpers for bookings and payments. The
// simulator is set to call back far in the future, so tests post the
// callbacks themselves unless they shorten the delay.
class FrontDeskTest : public InventoryTest {
 protected:
  void configure(config::Settings& s) override;

  // A room type with `units` units at `base_price` (shillings) a night.
  std::string make_type(const std::string& token, const std::string& slug, int units, int base_price,
                        const std::string& query = "");
  Answer walk_in(const std::string& token, const std::string& type_id, const std::string& check_in,
                 const std::string& check_out, const std::string& collected = "none", const std::string& query = "");
  // A walk-in that must succeed; its booking.
  Json book(const std::string& token, const std::string& type_id, const std::string& check_in,
            const std::string& check_out, const std::string& collected = "none");
  Json booking(const std::string& token, const std::string& id);

  // The checkout id Daraja gave the newest prompt of the booking.
  std::string checkout_of(const std::string& booking_id);
  static Json stk_success(const std::string& checkout, double amount, const std::string& receipt);
  static Json stk_failure(const std::string& checkout, int code);
  // A C2B validation or confirmation body.
  static Json c2b_body(const std::string& receipt, const std::string& bill_reference, const char* amount);
  Answer callback(const std::string& kind, const Json& body, const std::string& secret = kCallbackSecret);
  // Credentials and addresses that send the service's M-Pesa calls to `fake`.
  static void use_daraja(config::Settings& s, const FakeDaraja& fake);
};

}  // namespace brimhale::testing
