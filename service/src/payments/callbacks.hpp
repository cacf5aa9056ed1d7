#pragma once

#include <string>

namespace brimhale::payments {

// The addresses Daraja calls back, under the service's public base (a
// trailing API prefix on the base is not doubled). Paths avoid the words
// Daraja refuses; the secret proves a caller had them. They match the
// callback routes payments declares.
std::string stk_callback_url(const std::string& base, const std::string& secret);
std::string c2b_confirmation_url(const std::string& base, const std::string& secret);
std::string c2b_validation_url(const std::string& base, const std::string& secret);

// The base as it is kept: no trailing slashes or API prefix.
std::string callback_base_of(std::string base);

// Route patterns of the callbacks, below the API prefix.
inline constexpr const char* kStkCallbackRoute = "/payments/callbacks/stk/{secret}";
inline constexpr const char* kC2bValidationRoute = "/payments/callbacks/c2b/validation/{secret}";
inline constexpr const char* kC2bConfirmationRoute = "/payments/callbacks/c2b/confirmation/{secret}";

}  // namespace brimhale::payments
