#pragma once
// The command gate: key check, name split, grant check, hand-over to the
// command's group, and the refusal texts on the way.
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "acl/access_control.hpp"
#include "bridge/answer.hpp"
#include "bridge/bridge_key.hpp"
#include "bridge/command_name.hpp"

namespace brimhale::bridge {

// The shell's own command that hands the page its queued channel data; the
// grant check always lets it through.
inline constexpr std::string_view kChannelGroup = "__channel__";
inline constexpr std::string_view kChannelFetch = "plugin:__channel__|fetch";

// One message as the page script posts it.
struct Envelope {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  nlohmann::json headers = nlohmann::json::object();
  std::optional<std::string> key;
};

// Nothing when the text is not an object with a string "cmd" and, if
// present, an object "args".
std::optional<Envelope> parse_envelope(std::string_view json);

// Remote: the key came from a page that is not ours, which is dropped the same way.
enum class KeyCheck { Accepted, Missing, Wrong, Remote };
KeyCheck check_key(const BridgeKey& key, const Envelope& envelope);

// The one stderr line for a dropped call; the name is cut and cleaned so
// that it stays one line whatever the page sent.
std::string dropped_call_line(const Envelope& envelope, KeyCheck reason);

struct Call {
  CommandName name;
  nlohmann::json args;
  nlohmann::json headers;
  ExecutionContext context;
  std::string window_label;
  std::string webview_label;
  // Stopped once the page that made the call has gone (reloaded or
  // replaced): its answer is no longer wanted.
  std::stop_token page_gone{};
};

// Whether a command may wait on something slow (the network, a file, a
// child process). One that may not is answered on the main thread as its
// message arrives; one that may runs on the worker pool.
enum class MayBlock : bool { No, Yes };

// Whatever answers group commands. Nothing means "no such command".
class CommandRouter {
 public:
  virtual ~CommandRouter() = default;
  virtual std::optional<Answer> route(const Call& call) = 0;
  // Asked before the grant check; a name without a command to run (refused
  // or not found) may not block.
  [[nodiscard]] virtual MayBlock may_block(const Call& call) const = 0;
};

// Local when the page came from our own origin (scheme://host/...).
ExecutionContext context_of(std::string_view page_uri, std::string_view local_origin);

// Grant check, then the group's answer or the refusal text.
Answer dispatch(const AccessControlData& access, CommandRouter& router, const Call& call);

}  // namespace brimhale::bridge
