#pragma once

#include <string>

#include "service_fixture.hpp"

namespace brimhale::testing {

// A running service with an admin on each property and a staff member on
// Larkspur, and helpers for the inventory and pricing calls.
class InventoryTest : public ServiceTest {
 protected:
  void SetUp() override;

  // Any method, with a JSON body when `body` is not null.
  Answer call(const std::string& method, const std::string& path, const Json& body, const std::string& token);
  Answer call(const std::string& method, const std::string& path, const std::string& token) {
    return call(method, path, Json(), token);
  }

  // A complete, valid room-type body.
  static Json type_body(const std::string& slug);
  // Creates a type and returns its id, failing the test when that is refused.
  std::string create_type(const std::string& token, const std::string& slug, const std::string& query = "");
  std::string create_room(const std::string& token, const std::string& type_id, const std::string& number);
  // Uploads a small PNG for the caller's property; returns its address.
  std::string upload_png(const std::string& token, const std::string& query = "");

  static std::string message(const Answer& a);

  std::string larkspur_admin_;
  std::string willowmere_admin_;
  std::string larkspur_staff_;
};

}  // namespace brimhale::testing
