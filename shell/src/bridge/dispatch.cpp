/*
 * Implements the pieces of the gate that the Bridge calls in turn. parse_envelope reads the posted
 * text, check_key and dropped_call_line decide and describe refusals, and context_of classifies
 * the page. dispatch runs the grant check before handing the call to the router.
 */
#include "bridge/dispatch.hpp"

#include "bridge/refusal.hpp"
#include "core/own_origin.hpp"

namespace brimhale::bridge {

std::optional<Envelope> parse_envelope(std::string_view json) {
  // Parsing without exceptions yields a discarded value on bad text, which is not an object and so
  // gives nothing.
  auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return std::nullopt;
  Envelope envelope;
  envelope.command = std::move(cmd->get_ref<std::string&>());
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return std::nullopt;
    envelope.args = std::move(*args);
  }
  // A headers field that is not an object is ignored rather than failing the message, and a key
  // that is not a string counts as missing.
  if (auto headers = parsed.find("headers"); headers != parsed.end() && headers->is_object())
    envelope.headers = std::move(*headers);
  if (auto key = parsed.find("key"); key != parsed.end() && key->is_string()) envelope.key = key->get<std::string>();
  return envelope;
}

KeyCheck check_key(const BridgeKey& key, const Envelope& envelope) {
  if (!envelope.key) return KeyCheck::Missing;
  return key.matches(*envelope.key) ? KeyCheck::Accepted : KeyCheck::Wrong;
}

std::string dropped_call_line(const Envelope& envelope, KeyCheck reason) {
  constexpr std::size_t kLongestName = 80;
  std::string name;
  // Control characters become '?' so a name cannot break the line; a 100-character name shows its
  // first 80 followed by "...".
  for (char c : std::string_view(envelope.command).substr(0, kLongestName))
    name.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
  if (envelope.command.size() > kLongestName) name += "...";
  if (reason == KeyCheck::Remote) return "bridge: dropped a call of \"" + name + "\" from a page that is not ours";
  const char* why = reason == KeyCheck::Missing ? "without" : "with a wrong";
  return "bridge: dropped a call of \"" + name + "\" " + why + " bridge key";
}

ExecutionContext context_of(std::string_view page_uri, std::string_view local_origin) {
  return is_own_origin(page_uri, local_origin) ? ExecutionContext::local()
                                               : ExecutionContext::remote(std::string(page_uri));
}

Answer dispatch(const AccessControlData& access, CommandRouter& router, const Call& call) {
  // The application registers no commands of its own: nothing answers a
  // name without group.
  if (!call.name.group) return Answer::failure(not_found(call.name.full));
  // The channel-data fetch is routed without a grant check; every other group name needs a grant
  // for this window and context.
  if (call.name.full != kChannelFetch) {
    CommandKey key{call.name.full, call.context};
    if (!access.allows(key, call.window_label, call.webview_label))
      return Answer::failure(not_allowed_by_acl(call.name.full));
  }
  if (auto answer = router.route(call)) return std::move(*answer);
  // Only the command part is named here, e.g. "title" for "plugin:window|title".
  return Answer::failure(not_found(call.name.command));
}

}  // namespace brimhale::bridge
