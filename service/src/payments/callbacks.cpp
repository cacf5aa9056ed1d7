/*
 * Builds the addresses Daraja calls back on. Each route's "{secret}" is replaced with the secret,
 * and the path is appended to the base with the API prefix. callback_base_of trims the base first,
 * so a base typed with or without the prefix or trailing slashes gives the same address.
 */
#include "payments/callbacks.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "http/router.hpp"

namespace brimhale::payments {
namespace {

// The route pattern with its `{secret}` filled in, under the base.
std::string address(const std::string& base, std::string_view route, const std::string& secret) {
  constexpr std::string_view kSecret = "{secret}";
  std::string path(route);
  // Only the first "{secret}" is replaced. Each route pattern here contains it exactly once.
  path.replace(path.find(kSecret), kSecret.size(), secret);
  return callback_base_of(base) + http::kApiPrefix + path;
}

}  // namespace

std::string callback_base_of(std::string base) {
  const std::string_view prefix = http::kApiPrefix;
  while (base.ends_with('/')) base.pop_back();
  // The prefix is ours to add, in whatever case it was typed.
  const auto ends_with_prefix =
      base.size() >= prefix.size() &&
      std::equal(prefix.begin(), prefix.end(), base.end() - prefix.size(), [](char a, char b) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
  if (ends_with_prefix) base.resize(base.size() - prefix.size());
  return base;
}

std::string stk_callback_url(const std::string& base, const std::string& secret) {
  return address(base, kStkCallbackRoute, secret);
}
std::string c2b_confirmation_url(const std::string& base, const std::string& secret) {
  return address(base, kC2bConfirmationRoute, secret);
}
std::string c2b_validation_url(const std::string& base, const std::string& secret) {
  return address(base, kC2bValidationRoute, secret);
}

}  // namespace brimhale::payments
