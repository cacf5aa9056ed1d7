#pragma once
// Which shell commands a page may call: the permission manifests, the grant
// table resolved at build time, and the check applied to every group command.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brimhale {

// Where the calling page came from: the application's own assets, or a remote URL.
struct ExecutionContext {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url_pattern;  // only for Remote

  static ExecutionContext local() { return {}; }
  static ExecutionContext remote(std::string url) { return {Kind::Remote, std::move(url)}; }
  auto operator<=>(const ExecutionContext&) const = default;
};

// A command as the page calls it ("plugin:<group>|<command>") with its context.
struct CommandKey {
  std::string name;
  ExecutionContext context;
  auto operator<=>(const CommandKey&) const = default;
};

// One grant of one command to windows or webviews whose labels match.
struct CapabilityGrant {
  ExecutionContext context;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_id;
  bool operator==(const CapabilityGrant&) const = default;
};

// The commands a permission allows or denies.
struct PermissionCommands {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  bool operator==(const PermissionCommands&) const = default;
};

// "allow-<command>" or "deny-<command>" of one command group.
struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  PermissionCommands commands;
  std::optional<nlohmann::json> scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

// A named list of permission identifiers ("allow-x", or "<manifest>:<set>").
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

// The permissions of one command group.
struct PermissionManifest {
  std::string name;
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

using GrantTable = std::map<CommandKey, std::vector<CapabilityGrant>>;

struct AccessControlData {
  std::map<std::string, PermissionManifest> manifests;
  GrantTable grant_table;
  GrantTable deny_table;
  std::map<std::uint64_t, nlohmann::json> command_scopes;
  std::map<std::string, nlohmann::json> global_scopes;
  bool has_app_commands = false;

  // The grants of `key` that match the caller's window or webview label, or
  // nothing when the command is refused (denied, or no grant matches).
  std::optional<std::vector<CapabilityGrant>> resolve(const CommandKey& key, std::string_view window_label,
                                                      std::string_view webview_label) const;
  // Whether `resolve` would find grants, without gathering them: the
  // check every call makes.
  [[nodiscard]] bool allows(const CommandKey& key, std::string_view window_label, std::string_view webview_label) const;
};

// Wildcard match of a window or webview label: "*" any run, "?" one character.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace brimhale
