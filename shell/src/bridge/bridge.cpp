#include "bridge/bridge.hpp"

#include <cstdio>
#include <exception>

namespace brimhale::bridge {

Bridge::Bridge(BridgeKey key, const AccessControlData& access, CommandRouter& router, platform::Platform& platform,
               BridgeSettings settings)
    : key_(key),
      access_(access),
      router_(router),
      platform_(platform),
      settings_(std::move(settings)),
      pool_(settings_.workers, "brimhale-command-worker") {}

platform::MessageHandler Bridge::handler() {
  return [this](platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
    onMessage(std::move(message), std::move(reply));
  };
}

void Bridge::onMessage(platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
  auto envelope = parseEnvelope(message.json);
  if (!envelope) {
    std::fputs("bridge: dropped a message that is not a command call\n", stderr);
    return;
  }
  if (auto check = checkKey(key_, *envelope); check != KeyCheck::Accepted) {
    std::fprintf(stderr, "%s\n", droppedCallLine(*envelope, check).c_str());
    return;
  }
  Call call{parseCommandName(envelope->command),
            std::move(envelope->args),
            std::move(envelope->headers),
            contextOf(message.pageUri, settings_.localOrigin),
            settings_.windowLabel,
            settings_.windowLabel};
  std::shared_ptr<platform::Reply> slot = std::move(reply);
  pool_.submit([this, call = std::move(call), slot]() mutable {
    Answer answer;
    try {
      answer = dispatch(access_, router_, call);
    } catch (const std::exception& error) {
      answer = Answer::failure(error.what());
    }
    // The reply is released on the main thread, where its owner lives.
    platform_.postToMain([slot = std::move(slot), text = answer.toJson()] { slot->send(text); });
  });
}

}  // namespace brimhale::bridge
