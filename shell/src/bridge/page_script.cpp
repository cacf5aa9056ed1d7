/*
 * Builds the page-side half of the bridge and the scripts that feed its event channels. The
 * injected script defines key, post and pattern, then installs invoke. invoke posts {key, cmd,
 * args, headers} through post and settles its promise from the {ok, value} or {ok, error} object
 * the shell sends back. Channel callbacks are registered under random nonzero ids and reached
 * through window.__brimhaleChannel. A held payload is fetched with plugin:__channel__|fetch before
 * it is handed on.
 */
#include "bridge/page_script.hpp"

#include <nlohmann/json.hpp>

namespace brimhale::bridge {
namespace {

// A call the shell drops is never answered, and only an object from us
// settles the promise, so a dropped call stays pending.
constexpr std::string_view kBody = R"JS(
  const callbacks = new Map();

  function plainHeaders(headers) {
    if (!headers) return {};
    if (typeof Headers !== "undefined" && headers instanceof Headers)
      return Object.fromEntries(headers.entries());
    if (Array.isArray(headers)) return Object.fromEntries(headers);
    return Object.assign({}, headers);
  }

  // Arguments travel as JSON (so that objects with toJSON, such as event
  // channels, go in their own form); what JSON cannot carry as it is
  // rejects at once instead of leaving the promise unsettled.
  const loneSurrogate = /(^|[^\\])(\\\\)*\\ud[89a-f][0-9a-f]{2}/i;
  function argsText(cmd, args) {
    const command = cmd.slice(cmd.indexOf("|") + 1);
    const invalid = (reason) => new Error("invalid args `args` for command `" + command + "`: " + reason);
    if (args === null || typeof args !== "object" || Array.isArray(args))
      throw invalid("expected an object of named arguments");
    let text;
    try { text = JSON.stringify(args); } catch (error) { throw invalid(String(error && error.message ? error.message : error)); }
    if (typeof text !== "string") throw invalid("the arguments cannot be written as JSON");
    if (loneSurrogate.test(text)) throw invalid("a text holds a lone UTF-16 surrogate");
    return text;
  }

  function invoke(cmd, args = {}, options = {}) {
    return new Promise((resolve, reject) => {
      if (!post) { reject("the shell's command channel is not available"); return; }
      let message;
      try {
        const name = String(cmd);
        // The key goes first: the shell checks it before reading the rest.
        message = { key, cmd: name, args: JSON.parse(argsText(name, args ?? {})),
                    headers: plainHeaders(options && options.headers) };
        post(message).then((answer) => {
          if (answer === null || typeof answer !== "object") return;
          if (answer.ok === true) resolve(answer.value);
          else reject(answer.error);
        }, (error) => reject(String(error && error.message ? error.message : error)));
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
      }
    });
  }

  function transformCallback(callback, once = false) {
    const words = new Uint32Array(1);
    let id;
    do { crypto.getRandomValues(words); id = words[0]; } while (id === 0 || callbacks.has(id));
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) { callbacks.delete(id); }

  function runCallback(id, value) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(value);
  }

  function runHeld(id, index, dataId) {
    invoke("plugin:__channel__|fetch", { id: dataId }).then(
      (message) => runCallback(id, { index, message }),
      (error) => console.error("channel data " + dataId + " could not be fetched:", error));
  }

  Object.defineProperty(window, "__brimhaleChannel", {
    value: Object.freeze({ message: runCallback, held: runHeld }),
    writable: false, configurable: false, enumerable: false,
  });

  Object.defineProperty(window, "desktopBridge", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, pattern }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

// The && makes a channel script do nothing in a page where the injected script has not defined
// window.__brimhaleChannel.
constexpr std::string_view kGuard = "window.__brimhaleChannel && window.__brimhaleChannel.";

}  // namespace

std::string channel_message_script(std::uint32_t callback_id, const nlohmann::json& message) {
  // Replacing invalid UTF-8 keeps dump from throwing. For callback 5 and {"index":0,"end":true}
  // the script is window.__brimhaleChannel && window.__brimhaleChannel.message(5,
  // {"index":0,"end":true});
  return std::string(kGuard) + "message(" + std::to_string(callback_id) + ", " +
         message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

// Only numbers are written here, so no quoting is needed; the page fetches payload data_id and
// passes it to callback_id as message index.
std::string channel_held_script(std::uint32_t callback_id, std::uint64_t index, std::uint32_t data_id) {
  return std::string(kGuard) + "held(" + std::to_string(callback_id) + ", " + std::to_string(index) + ", " +
         std::to_string(data_id) + ");";
}

std::string page_script(std::string_view key_hex, std::string_view channel, std::string_view pattern) {
  // Every value goes in as a JSON string literal, so no text can break out;
  // the channel is the platform's own expression.
  std::string script = "(() => {\n  \"use strict\";\n  const key = ";
  // Dumping a JSON string gives a quoted, escaped literal, so the hex digits arrive as a
  // JavaScript string.
  script += nlohmann::json(std::string(key_hex)).dump();
  script += ";\n  const post = ";
  // post is bound to the platform's expression itself, and invoke rejects every call when that
  // expression is falsy.
  script += channel;
  script += ";\n  const pattern = ";
  script += nlohmann::json(std::string(pattern)).dump();
  script += ";\n";
  // kBody closes the arrow function opened above and calls it, so it must come last.
  script += kBody;
  return script;
}

}  // namespace brimhale::bridge
