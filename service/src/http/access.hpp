#pragma once

#include <optional>
#include <string>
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

// How a route's caller proves who it is.
enum class Proof {
  None,    // public
  Bearer,  // an access token, then the role and property checks below
  // The path parameter `{secret}` equals the service's callback secret: for
  // outside systems that call back and can carry no token.
  PathSecret,
};

struct Access {
  Proof proof = Proof::None;
  Capability need = Capability::Operate;
  Scope scope = Scope::Global;
};

inline constexpr Access kPublic{};
constexpr Access requires_role(Capability need, Scope scope) {
  return Access{Proof::Bearer, need, scope};
}
inline constexpr Access kPathSecret{Proof::PathSecret};
// The path parameter a kPathSecret route carries its secret in.
inline constexpr const char* kSecretParameter = "secret";

// Who a valid access token says its bearer is.
struct Caller {
  std::string user_id;
  std::string role;
  std::optional<std::string> property_id;
};

// Reads a bearer token; the router knows nothing of the token's format.
class TokenVerifier {
 public:
  virtual ~TokenVerifier() = default;
  // nullopt for a malformed, forged or expired token.
  virtual std::optional<Caller> verify(const std::string& token) const = 0;
  // What the token alone shows (its form, signature and expiry), with no
  // store asked: the check made before a body is read. By default the whole
  // check.
  virtual bool plausible(const std::string& token) const { return verify(token).has_value(); }
};

// The rights table: any role text other than "superadmin" and "admin",
// or none, gets what "staff" gets.
bool role_may(std::string_view role, Capability need);
bool is_superadmin(std::string_view role);

}  // namespace brimhale::http
