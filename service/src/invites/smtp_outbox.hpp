#pragma once

#include "config/settings.hpp"
#include "invites/outbox.hpp"

namespace brimhale::invites {

// Sends each message through the configured SMTP server (libcurl). TLS is
// used when the server offers it, and required once a password is set, so
// credentials never travel in the clear.
class SmtpOutbox final : public Outbox {
 public:
  explicit SmtpOutbox(config::SmtpSettings settings) : settings_(std::move(settings)) {}
  std::string send(const Message& message) override;

 private:
  config::SmtpSettings settings_;
};

// The bare address of "Name <addr>" or "addr".
std::string mailbox_address(const std::string& mailbox);

}  // namespace brimhale::invites
