/*
 * Turns the source JSON of manifests and capabilities into grant and deny tables, and writes and
 * reads the compiled table. manifest_from_source builds one allow and one deny permission per
 * command. capability_from_source reads a capability's contexts and label patterns.
 * resolve_capabilities expands each capability's references through Expander, which records each
 * reached permission together with its owning manifest, then appends one grant per command and
 * context. Every error goes through fail, which the header documents as throwing ConfigError.
 */
#include "acl/grant_resolution.hpp"

#include "core/json_reader.hpp"

#include <algorithm>
#include <set>

namespace brimhale {
namespace {

using json_reader::fail;
using json_reader::ObjectReader;
using json_reader::read;

// Only the permission identifier is dashed; the command names stored in the permission keep their
// underscores, so "read_file" gives "allow-read-file" allowing "read_file".
std::string dashed(std::string_view command) {
  std::string id(command);
  std::replace(id.begin(), id.end(), '_', '-');
  return id;
}

// Depth-first expansion: open works as the stack of sets on the current path, and reached and
// owners grow together, so owners[i] names the manifest of reached[i].
struct Expander {
  const std::map<std::string, PermissionManifest>& manifests;
  std::vector<const Permission*> reached;  // with repeats, in reference order
  std::vector<std::string> open;           // sets being expanded, to catch cycles
  std::vector<std::string> owners;         // manifest name of each reached permission

  void expand(const std::string& reference, const std::string& current_manifest) {
    std::string manifest_name = current_manifest;
    std::string item = reference;
    // The last colon splits the reference, so "core:window:default" gives manifest "core:window"
    // and item "default". A reference with no colon stays in current_manifest, which lets set
    // entries name permissions of their own manifest.
    if (const auto colon = reference.rfind(':'); colon != std::string::npos) {
      manifest_name = reference.substr(0, colon);
      item = reference.substr(colon + 1);
    }
    const auto m = manifests.find(manifest_name);
    if (m == manifests.end()) fail("permission " + reference, "no manifest named " + manifest_name);
    const PermissionManifest& manifest = m->second;

    const PermissionSet* set = nullptr;
    if (item == "default" && manifest.default_set) set = &*manifest.default_set;
    // A permission set named "default" in permission_sets replaces default_set when both exist.
    if (const auto s = manifest.permission_sets.find(item); s != manifest.permission_sets.end()) set = &s->second;
    if (set) {
      const std::string qualified = manifest_name + ":" + item;
      // Only the current path is checked, so a set reached twice through separate branches is
      // expanded twice, which is where repeats in reached come from.
      if (std::find(open.begin(), open.end(), qualified) != open.end()) {
        fail("permission set " + qualified, "contains itself");
      }
      open.push_back(qualified);
      for (const auto& entry : set->permissions) expand(entry, manifest_name);
      open.pop_back();
      return;
    }
    const auto p = manifest.permissions.find(item);
    // A plain permission is looked up only after no set matched the item.
    if (p == manifest.permissions.end()) fail("permission " + reference, "not found in " + manifest_name);
    reached.push_back(&p->second);
    owners.push_back(manifest_name);
  }
};

// The context is written as the string "local" or as {"remote": pattern}; context_from_json reads
// the same two forms.
nlohmann::json context_to_json(const ExecutionContext& context) {
  if (context.kind == ExecutionContext::Kind::Local) return "local";
  return nlohmann::json{{"remote", context.url_pattern}};
}

ExecutionContext context_from_json(const nlohmann::json& j, const std::string& where) {
  if (j == "local") return ExecutionContext::local();
  ObjectReader r(j, where);
  std::string url;
  r.required("remote", url);
  r.finish();
  return ExecutionContext::remote(url);
}

}  // namespace

// Only a leading "core:" is stripped: "core:window" with "close" gives "plugin:window|close", and
// "fs" with "read" gives "plugin:fs|read".
std::string command_key_name(std::string_view manifest_name, std::string_view command) {
  std::string_view group = manifest_name;
  if (group.starts_with("core:")) group.remove_prefix(5);
  return "plugin:" + std::string(group) + "|" + std::string(command);
}

PermissionManifest manifest_from_source(const nlohmann::json& source) {
  PermissionManifest manifest;
  std::vector<std::string> commands, defaults;
  ObjectReader r(source, "manifest");
  r.required("name", manifest.name);
  r.required("commands", commands);
  r.required("default", defaults);
  r.finish();

  for (const auto& command : commands) {
    const std::string id = dashed(command);
    Permission allow{"allow-" + id, std::nullopt, {{command}, {}}, std::nullopt, std::nullopt, std::nullopt};
    Permission deny{"deny-" + id, std::nullopt, {{}, {command}}, std::nullopt, std::nullopt, std::nullopt};
    // Two commands whose dashed ids collide, such as "a_b" and "a-b", fail here too, because both
    // yield "allow-a-b".
    if (!manifest.permissions.emplace(allow.identifier, allow).second) {
      fail("manifest " + manifest.name, "command listed twice: " + command);
    }
    manifest.permissions.emplace(deny.identifier, deny);
  }
  for (const auto& entry : defaults) {
    // Local entries must exist; references to other manifests are checked on resolution.
    if (entry.find(':') == std::string::npos && !manifest.permissions.contains(entry)) {
      fail("manifest " + manifest.name, "default set names unknown permission " + entry);
    }
  }
  manifest.default_set = PermissionSet{"default", "", defaults};
  return manifest;
}

Capability capability_from_source(const nlohmann::json& source) {
  Capability c;
  // A capability applies to the local context unless "local" is false, and adds one remote context
  // per URL pattern; "local": false with no remoteUrls is rejected below.
  bool local = true;
  std::vector<std::string> remote_urls;
  ObjectReader r(source, "capability");
  r.required("identifier", c.identifier);
  r.optional("windows", c.windows);
  r.optional("webviews", c.webviews);
  r.optional("local", local);
  r.optional("remoteUrls", remote_urls);
  r.required("permissions", c.permissions);
  r.finish();
  if (local) c.contexts.push_back(ExecutionContext::local());
  for (auto& url : remote_urls) c.contexts.push_back(ExecutionContext::remote(url));
  if (c.contexts.empty()) fail("capability " + c.identifier, "applies to no context");
  if (c.windows.empty() && c.webviews.empty()) fail("capability " + c.identifier, "names no window or webview");
  return c;
}

ResolvedGrants resolve_capabilities(const std::map<std::string, PermissionManifest>& manifests,
                                    const std::vector<Capability>& capabilities) {
  ResolvedGrants resolved;
  for (const auto& capability : capabilities) {
    // Each capability gets a fresh Expander, so the cycle stack and reached list never carry over
    // between capabilities.
    Expander expander{manifests, {}, {}, {}};
    for (const auto& reference : capability.permissions) {
      // Expansion starts with an empty current manifest, so a top-level reference must name its
      // manifest.
      if (reference.find(':') == std::string::npos) {
        fail("capability " + capability.identifier, "permission " + reference + " names no manifest");
      }
      expander.expand(reference, "");
    }
    for (std::size_t i = 0; i < expander.reached.size(); ++i) {
      const Permission& permission = *expander.reached[i];
      for (const auto& context : capability.contexts) {
        // Every grant copies the capability's label patterns and carries no scope_id.
        const CapabilityGrant grant{context, capability.windows, capability.webviews, std::nullopt};
        for (const auto& command : permission.commands.allow) {
          // For example, owner "core:window", command "close" and a local context give the key
          // {"plugin:window|close", local}; a permission reached twice appends the same grant
          // twice.
          resolved.grants[{command_key_name(expander.owners[i], command), context}].push_back(grant);
        }
        for (const auto& command : permission.commands.deny) {
          resolved.denies[{command_key_name(expander.owners[i], command), context}].push_back(grant);
        }
      }
    }
  }
  return resolved;
}

nlohmann::json grant_table_to_json(const GrantTable& table) {
  auto out = nlohmann::json::array();
  // Entries come out in the map's key order, one per command name and context.
  for (const auto& [key, grants] : table) {
    auto list = nlohmann::json::array();
    for (const auto& grant : grants) {
      nlohmann::json g{{"context", context_to_json(grant.context)},
                       {"windows", grant.window_patterns},
                       {"webviews", grant.webview_patterns}};
      if (grant.scope_id) g["scopeId"] = *grant.scope_id;
      list.push_back(std::move(g));
    }
    out.push_back({{"name", key.name}, {"context", context_to_json(key.context)}, {"grants", std::move(list)}});
  }
  return out;
}

GrantTable grant_table_from_json(const nlohmann::json& json) {
  GrantTable table;
  if (!json.is_array()) fail("grant table", "expected an array");
  for (const auto& entry : json) {
    ObjectReader r(entry, "grant table entry");
    CommandKey key;
    r.required("name", key.name);
    // The context is taken as raw JSON, since it may be either the string "local" or an object.
    key.context = context_from_json(r.raw("context") ? *r.raw("context") : nlohmann::json(), r.field("context"));
    const auto* grants = r.raw("grants");
    if (!grants || !grants->is_array() || grants->empty()) fail(r.field("grants"), "expected a non-empty array");
    r.finish();
    // Entries that repeat a key are merged, with their grants appended to the same list.
    auto& list = table[key];
    for (const auto& g : *grants) {
      ObjectReader gr(g, "grant of " + key.name);
      CapabilityGrant grant;
      grant.context = context_from_json(gr.raw("context") ? *gr.raw("context") : nlohmann::json(), gr.field("context"));
      gr.required("windows", grant.window_patterns);
      gr.required("webviews", grant.webview_patterns);
      gr.optional("scopeId", grant.scope_id);
      gr.finish();
      list.push_back(std::move(grant));
    }
  }
  return table;
}

}  // namespace brimhale
