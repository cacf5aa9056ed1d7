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
    on_message(std::move(message), std::move(reply));
  };
}

void Bridge::on_message(platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
  auto envelope = parse_envelope(message.json);
  if (!envelope) {
    std::fputs("bridge: dropped a message that is not a command call\n", stderr);
    return;
  }
  if (auto check = check_key(key_, *envelope); check != KeyCheck::Accepted) {
    std::fprintf(stderr, "%s\n", dropped_call_line(*envelope, check).c_str());
    return;
  }
  Call call{parse_command_name(envelope->command),
            std::move(envelope->args),
            std::move(envelope->headers),
            context_of(message.page_uri, settings_.local_origin),
            settings_.window_label,
            settings_.window_label};
  if (router_.may_block(call) == MayBlock::No) {
    // Two thread hops would cost more than the command itself.
    reply->send(answer(call).to_json());
    return;
  }
  std::shared_ptr<platform::Reply> slot = std::move(reply);
  pool_.submit([this, call = std::move(call), slot]() mutable {
    // The reply is released on the main thread, where its owner lives.
    platform_.post_to_main([slot = std::move(slot), text = answer(call).to_json()] { slot->send(text); });
  });
}

Answer Bridge::answer(const Call& call) {
  try {
    return dispatch(access_, router_, call);
  } catch (const std::exception& error) {
    return Answer::failure(error.what());
  }
}

}  // namespace brimhale::bridge
