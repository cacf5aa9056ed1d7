#include "bridge/page_script.hpp"

#include <nlohmann/json.hpp>

namespace brimhale::bridge {
namespace {

// A call the shell drops is answered by the channel with undefined; only an
// object from us settles the promise, so a dropped call stays pending.
constexpr std::string_view kBody = R"JS(
  const callbacks = new Map();

  function plainHeaders(headers) {
    if (!headers) return {};
    if (typeof Headers !== "undefined" && headers instanceof Headers)
      return Object.fromEntries(headers.entries());
    if (Array.isArray(headers)) return Object.fromEntries(headers);
    return Object.assign({}, headers);
  }

  function invoke(cmd, args = {}, options = {}) {
    return new Promise((resolve, reject) => {
      if (!post) { reject("the shell's command channel is not available"); return; }
      let message;
      try {
        message = { cmd: String(cmd), args: args ?? {}, key, headers: plainHeaders(options && options.headers) };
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

  Object.defineProperty(window, "desktopBridge", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, pattern }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

}  // namespace

std::string page_script(std::string_view key_hex, std::string_view channel, std::string_view pattern) {
  // Every value goes in as a JSON string literal, so no text can break out;
  // the channel is the platform's own expression.
  std::string script = "(() => {\n  \"use strict\";\n  const key = ";
  script += nlohmann::json(std::string(key_hex)).dump();
  script += ";\n  const post = ";
  script += channel;
  script += ";\n  const pattern = ";
  script += nlohmann::json(std::string(pattern)).dump();
  script += ";\n";
  script += kBody;
  return script;
}

}  // namespace brimhale::bridge
