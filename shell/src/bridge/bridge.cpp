/*
 * Turns each message the webview posts into a dropped or answered call. on_message filters by the
 * key text and the page's origin, then parses and checks the envelope. It then either answers on
 * the spot or hands the call to the worker pool, whose answer is posted back to the main thread.
 * page_replaced stops the token given to each call of the current page, and report_dropped limits
 * the stderr lines about dropped messages.
 */
#include "bridge/bridge.hpp"

#include <chrono>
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
      key_field_("\"key\":\"" + key_.hex() + "\""),
      pool_(settings_.workers, "brimhale-command-worker") {}

platform::MessageHandler Bridge::handler() {
  // The handler holds a raw this, so the Bridge must outlive every webview it was given to.
  return [this](platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
    on_message(std::move(message), std::move(reply));
  };
}

void Bridge::report_dropped(const std::string& line) {
  const auto now = std::chrono::steady_clock::now();
  // window_start_ starts at the clock's epoch, so the first drop always opens a new window. The
  // count of lines held back is printed only when a later drop arrives after the window has
  // passed.
  if (now - window_start_ >= kDroppedLineWindow) {
    if (suppressed_ > 0) std::fprintf(stderr, "bridge: %zu more dropped messages were not shown\n", suppressed_);
    window_start_ = now;
    lines_in_window_ = 0;
    suppressed_ = 0;
  }
  if (lines_in_window_ >= kDroppedLinesPerWindow) {
    ++suppressed_;
    return;
  }
  ++lines_in_window_;
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Bridge::on_message(platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
  // Nothing from the page is read in full before it has shown the key: a
  // message that does not carry it is looked at only when it is small
  // enough to name in the line.
  const bool carries_key = message.json.find(key_field_) != std::string::npos;
  // The substring test is only a cheap filter; the key is compared exactly by check_key below. A
  // page that is not local is dropped even when it carries the right key.
  if (!carries_key || context_of(message.page_uri, settings_.local_origin).kind != ExecutionContext::Kind::Local) {
    std::optional<Envelope> envelope;
    if (message.json.size() <= kLargestNamedDrop) envelope = parse_envelope(message.json);
    if (!envelope) {
      report_dropped(message.json.size() <= kLargestNamedDrop
                         ? "bridge: dropped a message that is not a command call"
                         : "bridge: dropped a message of " + std::to_string(message.json.size()) + " bytes");
    } else if (!carries_key) {
      report_dropped(dropped_call_line(*envelope, check_key(key_, *envelope)));
    } else {
      report_dropped(dropped_call_line(*envelope, KeyCheck::Remote));
    }
    return;
  }
  // Unlike a drop, an oversized call from a keyed local page gets a rejection it can see.
  if (message.json.size() > kLargestCall) {
    reply->send(Answer::failure("the call is too large: " + std::to_string(message.json.size()) + " bytes, at most " +
                                std::to_string(kLargestCall))
                    .to_json());
    return;
  }
  auto envelope = parse_envelope(message.json);
  if (!envelope) {
    report_dropped("bridge: dropped a message that is not a command call");
    return;
  }
  if (auto check = check_key(key_, *envelope); check != KeyCheck::Accepted) {
    report_dropped(dropped_call_line(*envelope, check));
    return;
  }
  // The window label fills both label slots, and the token ties the call to the page shown now.
  Call call{parse_command_name(envelope->command),
            std::move(envelope->args),
            std::move(envelope->headers),
            context_of(message.page_uri, settings_.local_origin),
            settings_.window_label,
            settings_.window_label,
            page_.get_token()};
  if (router_.may_block(call) == MayBlock::No) {
    // Two thread hops would cost more than the command itself.
    reply->send(answer(call).to_json());
    return;
  }
  // std::function needs a copyable callable, so the single-owner reply becomes shared to ride in
  // the task.
  std::shared_ptr<platform::Reply> slot = std::move(reply);
  pool_.submit([this, call = std::move(call), slot]() mutable {
    // The reply is released on the main thread, where its owner lives; a
    // page that has gone gets nothing.
    platform_.post_to_main([slot = std::move(slot), text = answer(call).to_json(), gone = call.page_gone] {
      if (!gone.stop_requested()) slot->send(text);
    });
  });
}

void Bridge::page_replaced() {
  page_.request_stop();
  page_ = std::stop_source();
}

Answer Bridge::answer(const Call& call) {
  try {
    // Only std::exception types are turned into a rejection here; anything else leaves this
    // method.
    return dispatch(access_, router_, call);
  } catch (const std::exception& error) {
    return Answer::failure(error.what());
  }
}

}  // namespace brimhale::bridge
