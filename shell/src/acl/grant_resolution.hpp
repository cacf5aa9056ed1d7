#pragma once
// The written-down form of manifests and capabilities (shell/config/) and
// their resolution into grant and deny tables, done when the shell is built.
#include "acl/access_control.hpp"

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brimhale {

// "plugin:<group>|<command>" for a manifest name ("core:window" -> "window").
std::string command_key_name(std::string_view manifest_name, std::string_view command);

// {"name", "commands": [...], "default": [...]} -> a manifest with one allow-
// and one deny- permission per command. Throws ConfigError.
PermissionManifest manifest_from_source(const nlohmann::json& source);

// What an application grants to its windows.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<ExecutionContext> contexts;  // local, and/or remote URL patterns
  std::vector<std::string> permissions;    // "<manifest>:<permission or set>"
};

// {"identifier", "windows", "webviews", "local", "remoteUrls", "permissions"}. Throws ConfigError.
Capability capability_from_source(const nlohmann::json& source);

struct ResolvedGrants {
  GrantTable grants;
  GrantTable denies;
};

// Expands every permission reference through sets and manifests and appends one
// grant per reached command and context. Throws ConfigError on a reference to
// nothing or a set that contains itself.
ResolvedGrants resolve_capabilities(const std::map<std::string, PermissionManifest>& manifests,
                                    const std::vector<Capability>& capabilities);

// The compiled form of a grant table, and back. Throws ConfigError.
nlohmann::json grant_table_to_json(const GrantTable& table);
GrantTable grant_table_from_json(const nlohmann::json& json);

}  // namespace brimhale
