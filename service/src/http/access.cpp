/*
 * Answers whether a role may use a capability: superadmin may do everything, admin adds settings
 * and reports to Operate, and every other role may only operate.
 */
#include "http/access.hpp"

namespace brimhale::http {

bool is_superadmin(std::string_view role) {
  return role == "superadmin";
}

bool role_may(std::string_view role, Capability need) {
  if (is_superadmin(role)) return true;
  switch (need) {
    case Capability::Operate:
      return true;
    case Capability::EditPropertySettings:
    case Capability::ReadReports:
      return role == "admin";
    case Capability::ManageStaff:
    case Capability::RegisterPaymentCallbacks:
      return false;
  }
  return false;
}

}  // namespace brimhale::http
