#pragma once

#include <string_view>

namespace brimhale::http {

// What a route needs of its caller's role.
enum class Capability {
  Operate,  // day-to-day work on one property
  EditPropertySettings,
  ReadReports,
  ManageStaff,  // "/admin/staff…"
  RegisterPaymentCallbacks,
};

// Whether the route works on one property (taken from the token, or from
// `propertyId` for a superadmin) or on none in particular.
enum class Scope { Property, Global };

struct Access {
  bool authenticated = false;
  Capability need = Capability::Operate;
  Scope scope = Scope::Global;
};

inline constexpr Access kPublic{};
constexpr Access requires_role(Capability need, Scope scope) {
  return Access{true, need, scope};
}

// The rights table: any role text other than "superadmin" and "admin",
// or none, gets what "staff" gets.
bool role_may(std::string_view role, Capability need);
bool is_superadmin(std::string_view role);

}  // namespace brimhale::http
