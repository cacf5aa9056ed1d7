#pragma once
// The texts with which the page's promise is rejected when a call is refused.
#include <string>
#include <string_view>

namespace brimhale::bridge {

// A group command that the calling window's grants do not cover.
inline std::string not_allowed_by_acl(std::string_view full_name) {
  return "Command " + std::string(full_name) + " not allowed by ACL";
}

// A granted command its group does not answer (the command part alone), or
// a name without group (the whole name).
inline std::string not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace brimhale::bridge
